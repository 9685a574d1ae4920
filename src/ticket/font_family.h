// A font family read from its TrueType files only, for laying out one document: a private
// fontconfig set that holds nothing but those files, so no glyph ever comes from the system.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

typedef struct _PangoFontMap PangoFontMap;

namespace kiosk::ticket {

class FontFamily {
 public:
  // Reads folder + name + "-" + face + ".ttf" for the faces Regular, Bold, Italic and
  // BoldItalic. Every file must be a readable TrueType font, even the faces left unused.
  // A failure says which file failed, and why.
  static platform::Result<std::unique_ptr<FontFamily>> load(const std::string& folder, std::string_view name);

  ~FontFamily();
  FontFamily(const FontFamily&) = delete;
  FontFamily& operator=(const FontFamily&) = delete;

  // The family name the files declare, as the font map knows it.
  const std::string& declared_name() const { return declared_name_; }
  // A font map that sees only this family's files (owned by this object).
  PangoFontMap* font_map() const { return font_map_; }

 private:
  FontFamily(PangoFontMap* font_map, std::string declared_name)
      : font_map_(font_map), declared_name_(std::move(declared_name)) {}
  PangoFontMap* font_map_;
  std::string declared_name_;
};

}  // namespace kiosk::ticket
