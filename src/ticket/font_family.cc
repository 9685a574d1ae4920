#include "ticket/font_family.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <array>
#include <filesystem>

#include "platform/owned.h"

namespace kiosk::ticket {
namespace {

constexpr std::array<const char*, 4> kFaces = {"Regular", "Bold", "Italic", "BoldItalic"};

using Config = platform::Owned<FcConfig, FcConfigDestroy>;
using FontMap = platform::Owned<PangoFontMap, g_object_unref>;

std::string string_of(FcPattern* pattern, const char* object) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
  return reinterpret_cast<const char*>(value);
}

}  // namespace

platform::Result<std::unique_ptr<FontFamily>> FontFamily::load(const std::string& folder, std::string_view name) {
  // An empty configuration reads no system configuration file and knows no system font:
  // the only fonts it will ever match are the files added below.
  Config fonts{FcConfigCreate()};
  if (!fonts) return platform::Error{"configuration de polices impossible à créer"};
  const std::string unreadable = " : pas une police TrueType lisible";
  std::string declared_name;
  for (const char* face : kFaces) {
    std::string path = folder + std::string(name) + "-" + face + ".ttf";
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) return platform::Error{path + " : fichier introuvable"};
    // Fontconfig would scan a folder given here for fonts of its own.
    if (!std::filesystem::is_regular_file(status)) return platform::Error{path + unreadable};
    FcFontSet* before = FcConfigGetFonts(fonts.get(), FcSetApplication);
    int known = before ? before->nfont : 0;
    if (!FcConfigAppFontAddFile(fonts.get(), reinterpret_cast<const FcChar8*>(path.c_str())))
      return platform::Error{path + unreadable};
    FcFontSet* after = FcConfigGetFonts(fonts.get(), FcSetApplication);
    if (!after || after->nfont <= known) return platform::Error{path + unreadable};
    for (int i = known; after && i < after->nfont; ++i) {
      // Fontconfig also takes PostScript and bitmap fonts; only TrueType outlines are accepted.
      if (string_of(after->fonts[i], FC_FONTFORMAT) != "TrueType") return platform::Error{path + unreadable};
      if (declared_name.empty()) declared_name = string_of(after->fonts[i], FC_FAMILY);
    }
  }
  if (declared_name.empty()) return platform::Error{folder + std::string(name) + " : famille sans nom"};

  FontMap map{pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT)};
  if (!map || !PANGO_IS_FC_FONT_MAP(map.get())) return platform::Error{"moteur de polices FreeType indisponible"};
  // The font map takes its own reference on the configuration.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), fonts.get());
  return std::unique_ptr<FontFamily>(new FontFamily(map.release(), std::move(declared_name)));
}

FontFamily::~FontFamily() {
  // The font map's finalizer keeps its reference on the configuration (and with it every
  // parsed font): handing the configuration back first releases it.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(font_map_), nullptr);
  g_object_unref(font_map_);
}

}  // namespace kiosk::ticket
