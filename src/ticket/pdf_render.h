// Lays a Document out with pango and writes it as a one-page PDF (cairo), embedding only
// the subsets of the family's fonts that the text uses.
#pragma once
#include <string>

#include "platform/result.h"
#include "ticket/layout.h"

namespace kiosk::ticket {

// The whole PDF file, or cairo's reason for not producing it.
platform::Result<std::string> render_pdf(const Document& document);

// Millimetres to PDF points (1/72 inch).
constexpr double mm_to_pt(double mm) { return mm * 72.0 / 25.4; }

}  // namespace kiosk::ticket
