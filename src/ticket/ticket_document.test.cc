// The ticket as printed: the PDF that test_ticket writes, read back with poppler.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "ticket/layout.h"
#include "ticket/pdf_render.h"
#include "ticket/ticket_commands.h"
#include "ticket/ticket_test_support.h"

namespace kiosk::ticket {
namespace {

using namespace test_support;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Name, address, date, time: test_ticket takes them by position, and the tests below index into
// this list in the same order.
const std::vector<std::string> kUsualData = {"Le Petit Bistrot", "12 rue de la Paix, 75002 Paris", "14/12/2025",
                                             "09:26:00"};
const double kPageWidth = mm_to_pt(72.07);

// Each print writes the same test.pdf again, so a test that compares two tickets must read the
// first one back before it prints the second.
class TicketDocumentTest : public TicketFixture {
 protected:
  // Writes the ticket of `data` and answers where it is.
  fs::path print(const std::vector<std::string>& data) {
    // EXPECT rather than ASSERT: a fatal gtest assertion returns without a value and so does not
    // compile in a function that returns a path. After a failure the path is still returned and
    // the caller's own checks go on.
    host::Outcome outcome = test_ticket(data, paths(), recorder());
    EXPECT_TRUE(outcome.ok()) << outcome.json();
    return pdf();
  }
};

TEST_F(TicketDocumentTest, ShowsTheBlocksInOrder) {
  // Narrow columns wrap the two-word headers: "Nom article", "Code TVA" and "Taux TVA". The
  // Windows build's ticket is held to the same lines (windows/check-ticket-pdf).
  std::vector<std::string> expected;
  std::istringstream lines(read_file(KIOSK_USUAL_TICKET_LINES));
  for (std::string line; std::getline(lines, line);) expected.push_back(line);
  // read_file gives an empty string for a file it cannot open, so the count separates a missing or
  // shortened list from a ticket that prints wrongly.
  ASSERT_EQ(expected.size(), 13u);
  EXPECT_EQ(pdf_lines(print(kUsualData)), expected);
}

TEST_F(TicketDocumentTest, IsOnePageOfTheRollWidthWithItsContentAtTheTop) {
  fs::path file = print(kUsualData);
  PdfInfo info = pdf_info(file);
  EXPECT_EQ(info.pages, 1);
  // Points are millimetres / 25.4 * 72: 72.07 mm gives 204.293 and 3275.97 mm gives 9286.21.
  EXPECT_NEAR(info.width_pt, 204.293, 0.001);  // 72.07 mm
  EXPECT_NEAR(info.height_pt, 9286.21, 0.01);  // 3275.97 mm

  std::vector<PdfLine> lines = pdf_layout(file);
  ASSERT_FALSE(lines.empty());
  EXPECT_LT(lines.front().box.y_min, 3.0) << "content starts at the top edge";
  EXPECT_LT(lines.back().box.y_max, 300.0) << "the rest of the page stays blank";
}

TEST_F(TicketDocumentTest, HostileTextsStillMakeOnePage) {
  // One unbroken word of 20,000 letters took pango minutes to break; a 1 MB address is cut to
  // what a ticket shows, ending with "…".
  auto shown = [this](const std::vector<std::string>& data) {
    fs::path file = print(data);
    EXPECT_EQ(pdf_info(file).pages, 1);
    std::string text;
    // Joined without a separator, so that a run of letters broken over many printed lines can be
    // searched as one. U+200B takes three bytes in UTF-8, hence the erase of 3 below.
    for (const std::string& line : pdf_lines(file)) text += line;
    // The invisible break opportunities may come out with the text.
    for (std::size_t at; (at = text.find("\u200b")) != std::string::npos;) text.erase(at, 3);
    return text;
  };
  // 300 letters in a row are far more than one line of this page holds, so finding them shows that
  // the word was broken and carried on, not dropped after its first line.
  EXPECT_NE(shown({std::string(20'000, 'W'), "adresse", "14/12/2025", "09:26:00"}).find(std::string(300, 'W')),
            std::string::npos);
  const std::string address = shown({"Nom", std::string(1'000'000, 'a'), "14/12/2025", "09:26:00"});
  // The two checks together fix the cut at exactly 10,000 letters: that many stand right before
  // the "…", and no run of 10,001 exists.
  EXPECT_NE(address.find(std::string(10'000, 'a') + "…"), std::string::npos);
  EXPECT_EQ(address.find(std::string(10'001, 'a')), std::string::npos);
}

TEST_F(TicketDocumentTest, EmbedsOnlySubsetsOfLiberationSans) {
  std::vector<PdfFont> fonts = pdf_fonts(print(kUsualData));
  std::vector<std::string> names;
  for (const PdfFont& font : fonts) {
    SCOPED_TRACE(font.name);
    EXPECT_THAT(font.name, MatchesRegex("[A-Z]{6}\\+LiberationSans(-Bold)?"));
    EXPECT_TRUE(font.embedded);
    EXPECT_TRUE(font.subset);
    // Drops the six-letter subset tag and its '+': "ABCDEF+LiberationSans-Bold" becomes
    // "LiberationSans-Bold".
    names.push_back(font.name.substr(7));
  }
  // One regular and one bold subset: the ticket uses no italic style, so neither italic face may
  // be embedded although its file is in the folder.
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("LiberationSans", "LiberationSans-Bold"));
  // The regular and bold subsets of the short ticket stay small.
  EXPECT_LT(fs::file_size(pdf()), 60u * 1024);
}

TEST_F(TicketDocumentTest, UsesTheFolderFilesRatherThanTheSystemsFonts) {
  // Other TrueType files under the four names: a system LiberationSans must not be used instead.
  const fs::path dejavu = "/usr/share/fonts/truetype/dejavu";
  // Same order as kFaceFiles, because the loop below pairs the two lists by index. SetUp has
  // already put the Liberation files under those names, so the copy has to overwrite.
  const char* replacements[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                "DejaVuSans-BoldOblique.ttf"};
  for (int i = 0; i < 4; ++i)
    fs::copy_file(dejavu / replacements[i], fonts_ / kFaceFiles[i], fs::copy_options::overwrite_existing);
  for (const PdfFont& font : pdf_fonts(print(kUsualData)))
    EXPECT_THAT(font.name, MatchesRegex("[A-Z]{6}\\+DejaVuSans.*"));
}

TEST_F(TicketDocumentTest, LongRestaurantNameWrapsIntoCentredLinesAndPushesTheRestDown) {
  const std::string name = "Brasserie du Grand Café de la Place de l'Hôtel de Ville et des Halles Centrales";
  // Read into memory before the next line prints over the same file.
  std::vector<PdfLine> short_ticket = pdf_layout(print(kUsualData));
  std::vector<PdfLine> long_ticket = pdf_layout(print({name, kUsualData[1], kUsualData[2], kUsualData[3]}));

  // The name's lines lie between the title (line 0) and the address.
  auto address = std::find_if(long_ticket.begin(), long_ticket.end(),
                              [](const PdfLine& line) { return line.text() == "12 rue de la Paix, 75002 Paris"; });
  ASSERT_NE(address, long_ticket.end());
  // Starts after the title and stops before the address, so it holds the printed lines of the name
  // and nothing else.
  std::vector<PdfLine> name_lines(long_ticket.begin() + 1, address);
  ASSERT_GE(name_lines.size(), 3u);
  std::string joined;
  for (const PdfLine& line : name_lines) {
    SCOPED_TRACE(line.text());
    joined += (joined.empty() ? "" : " ") + line.text();
    EXPECT_NEAR(line.box.centre(), kPageWidth / 2, 1.0);
    EXPECT_GE(line.box.x_min, 0.0);
    EXPECT_LE(line.box.x_max, kPageWidth);
  }
  // Joining the lines with single spaces must give the name back: it was broken only at its
  // blanks, and no word was lost, split or repeated.
  EXPECT_EQ(joined, name);

  // "remercie" stands in the ticket's last block, so its shift measures the growth of everything
  // above it. A name of three lines must push it down by at least 28 pt.
  const PdfWord* short_thanks = find_word(short_ticket, "remercie");
  const PdfWord* long_thanks = find_word(long_ticket, "remercie");
  ASSERT_TRUE(short_thanks && long_thanks);
  // Each further line of a 14 pt heading moves the rest down by at least 14 pt.
  EXPECT_GE(long_thanks->box.y_min - short_thanks->box.y_min, 14.0 * (name_lines.size() - 1));
}

TEST_F(TicketDocumentTest, CentresTheParagraphsAndPlacesTheTableColumns) {
  std::vector<PdfLine> lines = pdf_layout(print(kUsualData));
  for (const char* text :
       {"Ceci est un ticket de test", "Le 14/12/2025 à 09:26:00", "Total : 0.00€", "Vous remercie de votre visite"}) {
    SCOPED_TRACE(text);
    auto line = std::find_if(lines.begin(), lines.end(), [&](const PdfLine& l) { return l.text() == text; });
    ASSERT_NE(line, lines.end());
    EXPECT_NEAR(line->box.centre(), kPageWidth / 2, 1.0);
  }

  // Articles: 12 mm insets, three equal columns; the quantity is the one left-aligned cell.
  double articles_column = (72.07 - 24) / 3;
  const PdfWord* quantity = find_word(lines, "1");
  ASSERT_TRUE(quantity);
  // A left-aligned cell starts at its column's edge: 12 + 16.02 = 28.02 mm, about 79.4 pt from the
  // left of the page.
  EXPECT_NEAR(quantity->box.x_min, mm_to_pt(12 + articles_column), 1.0);
  const PdfWord* repas = find_word(lines, "Repas");
  ASSERT_TRUE(repas);
  EXPECT_NEAR(repas->box.centre(), mm_to_pt(12 + articles_column / 2), 1.0);

  // VAT: 5 mm insets, five equal columns, every cell centred.
  double vat_column = (72.07 - 10) / 5;
  const PdfWord* rate = find_word(lines, "20%");
  ASSERT_TRUE(rate);
  // The rate is in the second column, whose middle is one and a half columns in: 5 + 1.5 * 12.414
  // = 23.6 mm. TTC heads the fifth, so its factor below is 4.5.
  EXPECT_NEAR(rate->box.centre(), mm_to_pt(5 + 1.5 * vat_column), 1.0);
  const PdfWord* ttc = find_word(lines, "TTC");
  ASSERT_TRUE(ttc);
  EXPECT_NEAR(ttc->box.centre(), mm_to_pt(5 + 4.5 * vat_column), 1.0);
}

TEST_F(TicketDocumentTest, FurtherTextsAreIgnored) {
  // Kept as a string because the second print replaces the file.
  std::string four = pdf_text(print(kUsualData));
  std::vector<std::string> five = kUsualData;
  five.push_back("Texte en trop");
  five.push_back("Encore un");
  EXPECT_EQ(pdf_text(print(five)), four);
}

TEST_F(TicketDocumentTest, AwkwardTextsStillGiveATicket) {
  std::string words;
  for (int i = 0; i < 500; ++i) words += "mot" + std::to_string(i) + " ";
  // The explicit length 10 keeps the zero byte inside the text, where a plain literal would end at
  // "nul". The last case holds bytes that UTF-8 never uses, a lead byte without its continuation
  // and an encoded surrogate.
  struct Case {
    const char* label;
    std::vector<std::string> data;
  } cases[] = {
      {"empty texts", {"", "", "", ""}},
      {"very long texts", {words, words, words, words}},
      {"one word wider than the page", {std::string(3000, 'W'), "a", "b", "c"}},
      {"characters outside the fonts", {"Pizzeria 🍕 寿司 مطعم", "☕ ⌘ 𝄞", "१४/१२", "🕘"}},
      {"control characters", {"a\tb\r\nc\x01\x1b[31m", std::string("nul\0inside", 10), "\x7f\u0085", "\u202e\u200b"}},
      {"invalid UTF-8", {"\xff\xfe", "caf\xe9", "\xc3", "\xed\xa0\x80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Emptied for each case, so that ElementsAre sees the one line of this run and not those of
    // the cases before it.
    log_.clear();
    host::Outcome outcome = test_ticket(c.data, paths(), recorder());
    ASSERT_TRUE(outcome.ok()) << outcome.json();
    EXPECT_THAT(log_, ElementsAre("Impression réussie"));
    EXPECT_EQ(pdf_info(pdf()).pages, 1);
    EXPECT_THAT(pdf_lines(pdf()), ::testing::Contains("Total : 0.00€"));
    // Characters that LiberationSans lacks must not bring in another font: whatever is drawn for
    // them, only Liberation subsets may appear in the PDF.
    for (const PdfFont& font : pdf_fonts(pdf())) {
      EXPECT_THAT(font.name, MatchesRegex("[A-Z]{6}\\+LiberationSans.*"));
      EXPECT_TRUE(font.embedded && font.subset) << font.name;
    }
  }
}

TEST(TicketTable, RefusesRowsOfAnotherLength) {
  Paragraph cell{.text = "x", .style = {}, .align = Align::Left};
  Table table({1, 1, 1});
  EXPECT_FALSE(table.push_row({cell, cell}));
  EXPECT_FALSE(table.push_row({cell, cell, cell, cell}));
  EXPECT_TRUE(table.push_row({cell, cell, cell}));
  // One row after three attempts: a refused row leaves the table as it was.
  EXPECT_EQ(table.rows().size(), 1u);
  // A table without columns refuses even the empty row, although the lengths agree at zero.
  EXPECT_FALSE(Table({}).push_row({}));
}

}  // namespace
}  // namespace kiosk::ticket
