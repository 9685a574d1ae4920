// Lays a Document out with pango and writes it as a one-page PDF (cairo), embedding only
// the subsets of the family's fonts that the text uses; also as a page cut to its content.
#pragma once
#include <string>

#include "platform/result.h"
#include "ticket/layout.h"

namespace kiosk::ticket {

// The whole PDF file, or cairo's reason for not producing it.
platform::Result<std::string> render_pdf(const Document& document);

// The same content `margin_mm` below the top edge of a page only as tall as the content and
// that margin above and below it (rounded up to the next point, never taller than the document's
// page): what a roll printer is fed. The top margin keeps the first line out of a sheet
// printer's unprintable edge.
struct CutPdf {
  std::string bytes;
  double height_mm = 0;
};
platform::Result<CutPdf> render_pdf_cut(const Document& document, double margin_mm);

// Millimetres to PDF points (1/72 inch).
constexpr double mm_to_pt(double mm) { return mm * 72.0 / 25.4; }

}  // namespace kiosk::ticket
