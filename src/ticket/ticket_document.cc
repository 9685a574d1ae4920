/*
 * Lays out a fixed sample ticket as a sequence of blocks. Both tables are filled first, since a
 * refused row ends the build with an error before any document exists; headings, gaps and tables
 * are then pushed in the order they print. Only the name, address, date and time come from the
 * caller: the amounts and the VAT rate are constants.
 */
#include "ticket/ticket_document.h"

namespace kiosk::ticket {
namespace {

constexpr TextStyle kHeading{.size_pt = 14, .bold = true};
constexpr TextStyle kBold{.size_pt = 0, .bold = true};
constexpr TextStyle kPlain{.size_pt = 0, .bold = false};

Paragraph centred(std::string text, TextStyle style) { return {std::move(text), style, Align::Centre}; }

std::vector<Paragraph> centred_row(std::initializer_list<const char*> texts, TextStyle style) {
  std::vector<Paragraph> row;
  for (const char* text : texts) row.push_back(centred(text, style));
  return row;
}

}  // namespace

platform::Result<Document> build_test_ticket(const FontFamily& family, const TicketTexts& texts) {
  const platform::Error refused{"Ligne de tableau invalide"};
  Table articles({1, 1, 1});
  // The second row is spelled out cell by cell because its quantity is left-aligned, which
  // centred_row cannot give.
  if (!articles.push_row(centred_row({"Nom article", "Quantité", "Montant"}, kBold)) ||
      !articles.push_row({centred("Repas", kPlain), {"1", kPlain, Align::Left}, centred("0.00€", kPlain)}))
    return refused;

  Table vat({1, 1, 1, 1, 1});
  if (!vat.push_row(centred_row({"Code TVA", "Taux TVA", "HT", "TVA", "TTC"}, kBold)) ||
      !vat.push_row(centred_row({"Code TVA", "20%", "0.00€", "0.00€", "0.00€"}, kPlain)))
    return refused;

  Document ticket(family, kTicketPage, kTicketTextSize);
  ticket.push({centred("Ceci est un ticket de test", kHeading)});
  ticket.push({Space{1.5}});
  ticket.push({centred(texts.restaurant_name, kHeading)});
  ticket.push({Space{1.5}});
  ticket.push({centred(texts.restaurant_address, kBold)});
  ticket.push({Space{1.5}});
  ticket.push({centred("Le " + texts.date + " à " + texts.time, kBold)});
  ticket.push({Space{1}});
  ticket.push({centred("Total : 0.00€", kHeading)});
  ticket.push({Space{1}});
  // Moved from here on, so `articles` must not be read again. The insets leave 72.07 - 24 = 48.07
  // mm, about 16 mm for each of the three columns.
  ticket.push({std::move(articles), Insets{.left_mm = 12, .right_mm = 12}});
  ticket.push({Space{0.5}});
  ticket.push({std::move(vat), Insets{.left_mm = 5, .right_mm = 5}});
  ticket.push({Space{1.5}});
  ticket.push({centred("Vous remercie de votre visite", kPlain)});
  return ticket;
}

}  // namespace kiosk::ticket
