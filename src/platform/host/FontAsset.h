#pragma once
#include <array>
#include <memory>
#include <string>

#include "platform/host/Asset.h"

namespace host {

// Font faces a label may ask for; the numbers are the ones templates and
// scripts store.
enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

// The tables of a TrueType font that a rasteriser will follow, found and
// checked against the file. Offsets are from the start of the bytes.
struct FontTables {
    uint32_t cmap = 0, loca = 0, head = 0, glyf = 0, hhea = 0, hmtx = 0, maxp = 0;
    int numGlyphs = 0;
};

// A TrueType or OpenType font file as a bundle or the built-in folder holds
// it: the bytes and the name. Rasterising is the UI toolkit's business; the
// asset only guarantees that every table a rasteriser reads lies inside the
// file, because fonts arrive in downloaded bundles and rasterisers trust the
// offsets they read. Fonts that ship separate faces per style (the built-in
// one) carry them too; other fonts draw every style from their one face.
class FontAsset : public Asset, public std::enable_shared_from_this<FontAsset> {
public:
    static constexpr AssetKind StaticKind = AssetKind::Font;
    FontAsset(std::string name, std::string path, std::string bytes, FontTables tables);
    AssetKind Kind() const override { return AssetKind::Font; }
    const std::string& Bytes() const { return m_bytes; }
    const FontTables& Tables() const { return m_tables; }

    // Checks the font and builds the asset; throws std::runtime_error naming
    // the entry when a table lies outside the file or contradicts another.
    static std::shared_ptr<FontAsset> Read(const std::string& entryPath, const std::string& bytes);
    // The same checks without building anything; false with `reason` set.
    static bool Validate(const std::string& bytes, FontTables& tables, std::string& reason);

    // The face drawn for a style: its own when the font ships one, else this.
    std::shared_ptr<const FontAsset> Face(FontStyle style) const;
    void SetFace(FontStyle style, std::shared_ptr<const FontAsset> face);
    bool HasOwnFace(FontStyle style) const { return m_faces[static_cast<int>(style)] != nullptr; }

private:
    std::string m_bytes;
    FontTables m_tables;
    std::array<std::shared_ptr<const FontAsset>, 4> m_faces{};
};

}  // namespace host
