// The public interface of the library in one include: the movie builder and
// its objects, the tag and action classes a movie is made of, the reader of
// whole files, and the error types. The headers these rest on (byte streams,
// the bit engine, the audio and picture readers) come along as the classes
// need them; a program that names them includes them itself.
#pragma once

#include <marblewick/version.h>

#include <marblewick/platform/errors.h>

#include <marblewick/swf/core/geometry_records.h>

#include <marblewick/swf/extract/asset_extractor.h>
#include <marblewick/swf/extract/svg_shape.h>
#include <marblewick/swf/extract/truetype_writer.h>
#include <marblewick/swf/extract/video_file.h>
#include <marblewick/swf/tags/abc_tags.h>
#include <marblewick/swf/tags/asset_tags.h>
#include <marblewick/swf/tags/bitmap_tags.h>
#include <marblewick/swf/tags/button_tags.h>
#include <marblewick/swf/tags/do_action.h>
#include <marblewick/swf/tags/edit_text.h>
#include <marblewick/swf/tags/file_attributes.h>
#include <marblewick/swf/tags/filters.h>
#include <marblewick/swf/tags/font_info_tags.h>
#include <marblewick/swf/tags/font_tags.h>
#include <marblewick/swf/tags/frame_tags.h>
#include <marblewick/swf/tags/morph_shape_tags.h>
#include <marblewick/swf/tags/place_object.h>
#include <marblewick/swf/tags/player_settings_tags.h>
#include <marblewick/swf/tags/protect.h>
#include <marblewick/swf/tags/remove_object.h>
#include <marblewick/swf/tags/scaling_grid.h>
#include <marblewick/swf/tags/scene_tags.h>
#include <marblewick/swf/tags/shape_records.h>
#include <marblewick/swf/tags/shape_tags.h>
#include <marblewick/swf/tags/sound_tags.h>
#include <marblewick/swf/tags/sprite_tags.h>
#include <marblewick/swf/tags/swf_file_reader.h>
#include <marblewick/swf/tags/tag_base.h>
#include <marblewick/swf/tags/tag_factory.h>
#include <marblewick/swf/tags/text_tags.h>
#include <marblewick/swf/tags/tool_info_tags.h>
#include <marblewick/swf/tags/video_tags.h>

#include <marblewick/swf/actions/action_record.h>
#include <marblewick/swf/actions/block_actions.h>
#include <marblewick/swf/actions/branch_actions.h>
#include <marblewick/swf/actions/byte_code_action.h>
#include <marblewick/swf/actions/navigation_actions.h>
#include <marblewick/swf/actions/offset_marker.h>
#include <marblewick/swf/actions/push_action.h>
#include <marblewick/swf/actions/simple_actions.h>

#include <marblewick/swf/script/script_compiler.h>

#include <marblewick/swf/movie/flash_action_script.h>
#include <marblewick/swf/movie/flash_button.h>
#include <marblewick/swf/movie/flash_morph_shape.h>
#include <marblewick/swf/movie/flash_font.h>
#include <marblewick/swf/movie/flash_image.h>
#include <marblewick/swf/movie/flash_movie.h>
#include <marblewick/swf/movie/flash_object.h>
#include <marblewick/swf/movie/flash_shape.h>
#include <marblewick/swf/movie/flash_sound.h>
#include <marblewick/swf/movie/flash_sprite.h>
#include <marblewick/swf/movie/flash_text.h>
#include <marblewick/swf/movie/flash_video.h>
#include <marblewick/swf/movie/outline_builder.h>
#include <marblewick/swf/movie/place_object.h>
