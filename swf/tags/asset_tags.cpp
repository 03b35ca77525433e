/*
 * Reads, writes, copies and lists the tags that tie character IDs to names, and the tag that holds
 * raw binary data. The export, import and symbol tags share one list layout, a 16-bit count and
 * then ID and name pairs, handled by the three helpers below. Each tag's read and write must keep
 * the same field order, since the body carries no field markers.
 */
#include <marblewick/swf/tags/asset_tags.h>

#include <marblewick/platform/errors.h>

namespace marblewick {
namespace {

// Each entry takes at least three bytes, so a count the body cannot hold
// runs into its end rather than into memory.
void ReadAssets(TBitsEngine& engine, std::vector<TSWFAsset>& assets) {
    // The smallest entry is a two-byte ID and the single zero byte that ends an empty name.
    const uint16_t count = engine.ReadWord();
    assets.clear();
    for (uint16_t i = 0; i < count; ++i) {
        TSWFAsset asset;
        asset.CharacterID = engine.ReadWord();
        asset.Name = engine.ReadString();
        assets.push_back(std::move(asset));
    }
}

void WriteAssets(TBitsEngine& engine, const std::vector<TSWFAsset>& assets, const char* tag) {
    // The count is 16 bits wide: 65536 entries would be cast to 0, and a reader would then find no
    // list. The check comes before the count is written, though an import tag has already written
    // its URL by then.
    if (assets.size() > 0xFFFF) {
        throw ValueError(std::string(tag) + ": " + std::to_string(assets.size()) +
                         " assets, more than the 65535 its count can state");
    }
    engine.WriteWord(static_cast<uint16_t>(assets.size()));
    for (const auto& asset : assets) {
        engine.WriteWord(asset.CharacterID);
        engine.WriteString(asset.Name, "asset Name");
    }
}

void AssetFields(FieldVisitor& v, std::vector<TSWFAsset>& assets, const char* name = "Assets") {
    // The callback looks entries up by index on each call, so it keeps no pointer into storage
    // that a change of size could move.
    v.List(name, assets.size(), Resizer(assets), [&assets](FieldVisitor& a, size_t i) {
        Field(a, "CharacterID", assets[i].CharacterID);
        StoredText(a, "Name", assets[i].Name);
    });
}

}  // namespace

void TSWFExportAssets::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    Assets = dynamic_cast<const TSWFExportAssets&>(source).Assets;
}

void TSWFExportAssets::ReadBody(TBitsEngine& engine) { ReadAssets(engine, Assets); }

void TSWFExportAssets::WriteBody(TBitsEngine& engine) { WriteAssets(engine, Assets, "ExportAssets"); }

void TSWFExportAssets::Fields(FieldVisitor& v) { AssetFields(v, Assets); }

void TSWFImportAssets::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    // A source of another type makes this cast throw std::bad_cast, before the fields below are
    // touched.
    const auto& other = dynamic_cast<const TSWFImportAssets&>(source);
    URL = other.URL;
    Reserved = other.Reserved;
    Reserved2 = other.Reserved2;
    Assets = other.Assets;
}

void TSWFImportAssets::ReadBody(TBitsEngine& engine) {
    URL = engine.ReadString();
    // Only the second import tag has these two bytes between the URL and the count. Reading them
    // for the older tag would take the count itself as the reserved bytes.
    if (TagID == tagImportAssets2) {
        Reserved = engine.ReadByte();
        Reserved2 = engine.ReadByte();
    }
    ReadAssets(engine, Assets);
}

void TSWFImportAssets::WriteBody(TBitsEngine& engine) {
    engine.WriteString(URL, "ImportAssets URL");
    if (TagID == tagImportAssets2) {
        engine.WriteByte(Reserved);
        engine.WriteByte(Reserved2);
    }
    WriteAssets(engine, Assets, "ImportAssets");
}

void TSWFImportAssets::Fields(FieldVisitor& v) {
    StoredText(v, "URL", URL);
    if (TagID == tagImportAssets2) {
        Field(v, "Reserved", Reserved);
        Field(v, "Reserved2", Reserved2);
    }
    AssetFields(v, Assets);
}

void TSWFSymbolClass::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    Symbols = dynamic_cast<const TSWFSymbolClass&>(source).Symbols;
}

void TSWFSymbolClass::ReadBody(TBitsEngine& engine) { ReadAssets(engine, Symbols); }

void TSWFSymbolClass::WriteBody(TBitsEngine& engine) { WriteAssets(engine, Symbols, "SymbolClass"); }

void TSWFSymbolClass::Fields(FieldVisitor& v) { AssetFields(v, Symbols, "Symbols"); }

void TSWFDefineBinaryData::Assign(const TBasedSWFObject& source) {
    TSWFObject::Assign(source);
    const auto& other = dynamic_cast<const TSWFDefineBinaryData&>(source);
    Tag = other.Tag;
    Reserved = other.Reserved;
    Data = other.Data;
}

void TSWFDefineBinaryData::ReadBody(TBitsEngine& engine) {
    Tag = engine.ReadWord();
    Reserved = engine.ReadDWord();
    // No length is stored for the data: it is whatever follows the six bytes of Tag and Reserved,
    // so a 10-byte body gives 4 bytes of data.
    Data = ReadRemainingBody(engine);
}

void TSWFDefineBinaryData::WriteBody(TBitsEngine& engine) {
    engine.WriteWord(Tag);
    engine.WriteDWord(Reserved);
    engine.WriteBytes(Data.data(), static_cast<int64_t>(Data.size()));
}

void TSWFDefineBinaryData::Fields(FieldVisitor& v) {
    Field(v, "Tag", Tag);
    Field(v, "Reserved", Reserved);
    v.Bytes("Data", Data);
}

}  // namespace marblewick
