// The whole public interface of the library: the movie builder and its
// objects, the tag and action classes with their readers, the sound and
// video sources, and the error types.
#pragma once

#include "marblewick/version.h"

#include "platform/byte_stream.h"
#include "platform/errors.h"
#include "platform/file_stream.h"

#include "swf/core/bits_engine.h"
#include "swf/core/geometry_records.h"
#include "swf/core/swf_stream.h"
#include "swf/core/zlib_streams.h"

#include "swf/tags/do_action.h"
#include "swf/tags/edit_text.h"
#include "swf/tags/font_tags.h"
#include "swf/tags/frame_tags.h"
#include "swf/tags/place_object.h"
#include "swf/tags/protect.h"
#include "swf/tags/shape_records.h"
#include "swf/tags/sound_tags.h"
#include "swf/tags/swf_file_reader.h"
#include "swf/tags/tag_base.h"
#include "swf/tags/tag_factory.h"
#include "swf/tags/text_tags.h"
#include "swf/tags/video_tags.h"

#include "swf/actions/action_record.h"
#include "swf/actions/block_actions.h"
#include "swf/actions/branch_actions.h"
#include "swf/actions/byte_code_action.h"
#include "swf/actions/navigation_actions.h"
#include "swf/actions/offset_marker.h"
#include "swf/actions/push_action.h"
#include "swf/actions/simple_actions.h"

#include "swf/audio/flash_sound.h"
#include "swf/audio/id3_tags.h"
#include "swf/audio/mpeg_audio.h"
#include "swf/audio/wave_reader.h"

#include "swf/movie/flash_action_script.h"
#include "swf/movie/flash_font.h"
#include "swf/movie/flash_movie.h"
#include "swf/movie/flash_object.h"
#include "swf/movie/flash_text.h"
#include "swf/movie/flash_video.h"
#include "swf/movie/flv_source.h"
#include "swf/movie/outline_builder.h"
#include "swf/movie/place_object.h"
