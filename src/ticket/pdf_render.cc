#include "ticket/pdf_render.h"

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "platform/owned.h"
#include "ticket/font_family.h"

namespace kiosk::ticket {
namespace {

using platform::Owned;
using Surface = Owned<cairo_surface_t, cairo_surface_destroy>;
using Cairo = Owned<cairo_t, cairo_destroy>;
using FontOptions = Owned<cairo_font_options_t, cairo_font_options_destroy>;
using FontDescription = Owned<PangoFontDescription, pango_font_description_free>;
using Layout = Owned<PangoLayout, g_object_unref>;
using Context = Owned<PangoContext, g_object_unref>;

// Cairo hands over the file in pieces, so each one is appended to the string behind `closure`;
// that string must outlive the last write, which cairo_surface_finish makes at the latest.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A ticket shows no more of one text than this; a longer one ends with "…". Far more than a
// roll ticket can usefully hold, and it bounds the time a hostile text can take to lay out.
constexpr std::size_t kMaxShownCharacters = 10'000;
// Pango breaks a long run without break opportunities in quadratic time: such runs get an
// invisible break opportunity (U+200B) this often.
constexpr std::size_t kMaxUnbrokenRun = 24;

// Text as pango takes it: valid UTF-8 without NUL (each bad byte or NUL becomes U+FFFD), cut to
// the shown length, long unbroken runs made breakable.
std::string displayable(const std::string& text) {
  std::string without_nul;
  without_nul.reserve(text.size());
  for (char c : text) {
    if (c == '\0')
      without_nul += "\xEF\xBF\xBD";
    else
      without_nul += c;
  }
  Owned<gchar, g_free> valid{g_utf8_make_valid(without_nul.data(), static_cast<gssize>(without_nul.size()))};
  std::string result;
  std::size_t shown = 0;
  std::size_t run = 0;
  for (const gchar* p = valid.get(); *p != '\0' && shown < kMaxShownCharacters; p = g_utf8_next_char(p), ++shown) {
    const gunichar c = g_utf8_get_char(p);
    run = g_unichar_isspace(c) ? 0 : run + 1;
    if (run > kMaxUnbrokenRun) {
      result += "\xE2\x80\x8B";
      run = 1;
    }
    result.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (shown + 1 == kMaxShownCharacters && *g_utf8_next_char(p) != '\0') result += "\xE2\x80\xA6";
  }
  return result;
}

PangoAlignment pango_alignment(Align align) {
  switch (align) {
    case Align::Centre: return PANGO_ALIGN_CENTER;
    case Align::Right: return PANGO_ALIGN_RIGHT;
    case Align::Left: break;
  }
  return PANGO_ALIGN_LEFT;
}

// Borrows all three objects and frees none of them, so they must outlive it; render_pdf declares
// it after them in the same block.
class Renderer {
 public:
  Renderer(cairo_t* cr, PangoContext* context, const Document& document)
      : cr_(cr), context_(context), document_(document) {}

  // Draws `paragraph` with its top-left corner at (x, y) inside `width` points; answers its height.
  double paragraph(const Paragraph& paragraph, double x, double y, double width) {
    Layout layout{make_layout(paragraph, width)};
    cairo_move_to(cr_, x, y);
    pango_cairo_show_layout(cr_, layout.get());
    return height_of(layout.get());
  }

  double table(const Table& table, double x, double y, double width) {
    const std::vector<double>& weights = table.weights();
    double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    // Written as a negation so that a NaN sum is refused along with zero, negative and empty
    // weights; the division below then has a positive divisor.
    if (!(total > 0)) return 0;
    double top = y;
    for (const std::vector<Paragraph>& row : table.rows()) {
      double left = x;
      double row_height = 0;
      // Cells beyond the last weight are not drawn, and a row with fewer cells leaves its right
      // side blank.
      for (size_t column = 0; column < row.size() && column < weights.size(); ++column) {
        // Weights are relative shares: with a width of 200 and weights 3 and 1, the columns get
        // 150 and 50 points.
        double column_width = width * weights[column] / total;
        // Cells of a row share the same y, and the tallest one decides where the next row starts.
        row_height = std::max(row_height, paragraph(row[column], left, y, column_width));
        left += column_width;
      }
      y += row_height;
    }
    return y - top;
  }

  // One line of the default text: the unit of Space blocks.
  double line_height() {
    // An empty pango layout still has the height of one line, and with no text to wrap the width
    // of 1000 has no effect.
    Layout layout{make_layout(Paragraph{}, 1000)};
    return height_of(layout.get());
  }

 private:
  Layout make_layout(const Paragraph& paragraph, double width) {
    Layout owner{pango_layout_new(context_)};
    PangoLayout* layout = owner.get();
    FontDescription font{pango_font_description_new()};
    pango_font_description_set_family(font.get(), document_.family().declared_name().c_str());
    pango_font_description_set_weight(font.get(), paragraph.style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    double size = paragraph.style.size_pt > 0 ? paragraph.style.size_pt : document_.text_size_pt();
    // Pango takes whole units of 1/1024 point: 10.5 pt becomes 10752, and any remaining fraction
    // is cut off.
    pango_font_description_set_size(font.get(), static_cast<gint>(size * PANGO_SCALE));
    pango_layout_set_font_description(layout, font.get());
    // A word wider than the whole line is broken between characters rather than overflowing.
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // Pango reads a width of -1 as "do not wrap". Insets wider than the page make `width`
    // negative, so the floor of one unit keeps wrapping on.
    pango_layout_set_width(layout, std::max(1, static_cast<int>(width * PANGO_SCALE)));
    pango_layout_set_alignment(layout, pango_alignment(paragraph.align));
    std::string text = displayable(paragraph.text);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return owner;
  }

  static double height_of(PangoLayout* layout) {
    int width = 0;
    int height = 0;
    pango_layout_get_size(layout, &width, &height);
    return static_cast<double>(height) / PANGO_SCALE;
  }

  cairo_t* cr_;
  PangoContext* context_;
  const Document& document_;
};

// Lays `document` out on `surface`, `top` points below its top edge; answers the height of its
// content.
double draw(cairo_surface_t* surface, const Document& document, double top) {
  Cairo cr{cairo_create(surface)};
  cairo_translate(cr.get(), 0, top);
  Context context{pango_font_map_create_context(document.family().font_map())};
  // Resolution-independent layout: 1 pt is one PDF unit, and nothing is snapped to a pixel grid.
  pango_cairo_context_set_resolution(context.get(), 72);
  FontOptions options{cairo_font_options_create()};
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  pango_cairo_context_set_font_options(context.get(), options.get());
  pango_context_set_round_glyph_positions(context.get(), FALSE);
  pango_cairo_update_context(cr.get(), context.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 0);

  const double page_width = mm_to_pt(document.page().width_mm);
  Renderer renderer(cr.get(), context.get(), document);
  double line = renderer.line_height();
  double y = 0;
  for (const Block& block : document.blocks()) {
    double left = mm_to_pt(block.insets.left_mm);
    double width = page_width - left - mm_to_pt(block.insets.right_mm);
    y += mm_to_pt(block.insets.top_mm);
    if (const auto* paragraph = std::get_if<Paragraph>(&block.element)) {
      y += renderer.paragraph(*paragraph, left, y, width);
    } else if (const auto* space = std::get_if<Space>(&block.element)) {
      y += space->lines * line;
    } else if (const auto* table = std::get_if<Table>(&block.element)) {
      y += renderer.table(*table, left, y, width);
    }
    y += mm_to_pt(block.insets.bottom_mm);
  }
  cairo_show_page(cr.get());
  return y;
}

platform::Result<std::string> pdf_of(const Document& document, double page_height_pt, double top) {
  std::string bytes;
  Surface surface{
      cairo_pdf_surface_create_for_stream(append_bytes, &bytes, mm_to_pt(document.page().width_mm), page_height_pt)};
  draw(surface.get(), document, top);
  cairo_surface_finish(surface.get());
  if (cairo_status_t status = cairo_surface_status(surface.get()); status != CAIRO_STATUS_SUCCESS)
    return platform::Error{cairo_status_to_string(status)};
  return bytes;
}

}  // namespace

platform::Result<std::string> render_pdf(const Document& document) {
  return pdf_of(document, mm_to_pt(document.page().height_mm), 0);
}

platform::Result<CutPdf> render_pdf_cut(const Document& document, double margin_mm) {
  // A first layout on an unbounded recording surface measures the content; the page is then
  // drawn again, the same way, on a page of that height.
  Surface measure{cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr)};
  const double margin = mm_to_pt(margin_mm);
  double height_pt = std::ceil(margin + draw(measure.get(), document, 0) + margin);
  height_pt = std::clamp(height_pt, 1.0, mm_to_pt(document.page().height_mm));
  platform::Result<std::string> bytes = pdf_of(document, height_pt, margin);
  if (!bytes) return bytes.error();
  return CutPdf{std::move(*bytes), height_pt * 25.4 / 72.0};
}

}  // namespace kiosk::ticket
