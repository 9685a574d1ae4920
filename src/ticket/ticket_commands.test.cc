// test_ticket's failures, its file and its log lines, with process starts recorded (the
// Windows route, whose file and failures the route through lp shares).
#include "ticket/ticket_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ticket/printing.h"
#include "ticket/ticket_test_support.h"

namespace kiosk::ticket {
namespace {

using namespace test_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

const std::vector<std::string> kData = {"Chez Nous", "1 place du Marché", "14/12/2025", "09:26:00"};
const std::string kPrevious = "ticket précédent";

class TicketCommandTest : public TicketFixture {
 protected:
  void SetUp() override {
    TicketFixture::SetUp();
    write_file(pdf(), kPrevious);
  }
  static std::string error_of(const host::Outcome& outcome) { return nlohmann::json::parse(outcome.json()); }
};

TEST_F(TicketCommandTest, WritesTheFileWholeThenStartsItsPrinting) {
  write_file(pdf(), std::string(200000, 'x'));  // longer than a ticket: must be emptied first
  host::Outcome outcome = test_ticket(kData, paths(), recorder());
  ASSERT_TRUE(outcome.ok()) << outcome.json();
  EXPECT_EQ(outcome.json(), "null");
  EXPECT_THAT(log_, ElementsAre("Impression réussie"));

  std::string bytes = read_file(pdf());
  EXPECT_THAT(bytes, StartsWith("%PDF-"));
  EXPECT_THAT(bytes.substr(bytes.size() - 6), HasSubstr("%%EOF"));
  EXPECT_THAT(pdf_lines(pdf()), ::testing::Contains("Chez Nous"));

  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].program, "powershell");
  EXPECT_THAT(starts_[0].args, ElementsAre(powershell_print_launch().args.at(0)));
}

TEST_F(TicketCommandTest, TwoTestsInARowLeaveOneFileHoldingTheSecond) {
  ASSERT_TRUE(test_ticket(kData, paths(), recorder()).ok());
  ASSERT_TRUE(test_ticket({"Second passage", "b", "c", "d"}, paths(), recorder()).ok());
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp_)) names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ElementsAre("test.pdf"));
  EXPECT_THAT(pdf_lines(pdf()), ::testing::Contains("Second passage"));
  EXPECT_THAT(log_, ElementsAre("Impression réussie", "Impression réussie"));
}

TEST_F(TicketCommandTest, WhatTheStartAnswersDecidesTheLogLine) {
  struct Case {
    const char* label;
    platform::Result<long> start;
    bool ok;
    std::vector<std::string> log;
  } cases[] = {
      {"started", 4242L, true, {"Impression réussie"}},
      {"started without an identifier", 0L, true, {"[ERROR] Echec impression"}},
      {"not started", platform::Error{"No such file or directory"}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log_.clear();
    host::Outcome outcome = test_ticket(kData, paths(), recorder(c.start));
    EXPECT_EQ(outcome.ok(), c.ok);
    EXPECT_EQ(log_, c.log);
    if (!c.ok) {
      EXPECT_EQ(error_of(outcome), "Impossible de lancer l'impression (powershell) : No such file or directory");
    }
    EXPECT_THAT(read_file(pdf()), StartsWith("%PDF-"));
  }
}

TEST_F(TicketCommandTest, MissingOrBadFontsFailBeforeAnythingIsWritten) {
  const std::string bdf =
      "STARTFONT 2.1\nFONT -misc-tiny-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\n"
      "FONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
      "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\nFF\n81\n81\n81\n81\n81\n81\nFF\n"
      "ENDCHAR\nENDFONT\n";
  struct Case {
    const char* label;
    const char* file;
    std::function<void(const fs::path&)> damage;
    const char* reason;
  } cases[] = {
      {"regular missing", "LiberationSans-Regular.ttf", [](const fs::path& p) { fs::remove(p); },
       "fichier introuvable"},
      {"unused face missing", "LiberationSans-BoldItalic.ttf", [](const fs::path& p) { fs::remove(p); },
       "fichier introuvable"},
      {"garbage", "LiberationSans-Bold.ttf", [](const fs::path& p) { write_file(p, "pas une police"); },
       "pas une police TrueType lisible"},
      {"empty", "LiberationSans-Italic.ttf", [](const fs::path& p) { write_file(p, ""); },
       "pas une police TrueType lisible"},
      {"cut short", "LiberationSans-Regular.ttf",
       [](const fs::path& p) { write_file(p, read_file(p).substr(0, 2000)); }, "pas une police TrueType lisible"},
      {"a folder", "LiberationSans-Regular.ttf",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "pas une police TrueType lisible"},
      {"a bitmap font", "LiberationSans-Bold.ttf", [&](const fs::path& p) { write_file(p, bdf); },
       "pas une police TrueType lisible"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    c.damage(fonts_ / c.file);
    host::Outcome outcome = test_ticket(kData, paths(), recorder());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(error_of(outcome),
              "Impossible de charger la police de caractère : " + (fonts_ / c.file).string() + " : " + c.reason);
    EXPECT_THAT(log_, ElementsAre("[ERROR] Impossible de charger la police de caractère"));
    EXPECT_EQ(read_file(pdf()), kPrevious);
    EXPECT_THAT(starts_, IsEmpty());
  }
}

TEST_F(TicketCommandTest, TooFewTextsFailBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> data;
    std::string received;
  } cases[] = {{{}, "0"}, {{"a"}, "1"}, {{"a", "b", "c"}, "3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    log_.clear();
    host::Outcome outcome = test_ticket(c.data, paths(), recorder());
    ASSERT_FALSE(outcome.ok());
    std::string text =
        "Données du ticket incomplètes : 4 textes attendus (nom, adresse, date, heure), " + c.received + " reçu(s)";
    EXPECT_EQ(error_of(outcome), text);
    EXPECT_THAT(log_, ElementsAre("[ERROR] " + text));
    EXPECT_EQ(read_file(pdf()), kPrevious);
    EXPECT_THAT(starts_, IsEmpty());
  }
}

TEST_F(TicketCommandTest, UnwritableFileFailsAndStartsNothing) {
  write_file(root_ / "plain-file", "");
  write_file(root_ / "target", "à garder");
  fs::create_directories(root_ / "holds-folder" / "test.pdf");
  fs::create_directories(root_ / "holds-link");
  fs::create_symlink(root_ / "target", root_ / "holds-link" / "test.pdf");
  struct Case {
    fs::path temp;
    std::string cause;
  } cases[] = {
      {root_ / "plain-file", "Not a directory (os error 20)"},
      {root_ / "absent", "No such file or directory (os error 2)"},
      {root_ / "holds-folder", "Is a directory (os error 21)"},
      {root_ / "holds-link", "Too many levels of symbolic links (os error 40)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.temp.string());
    log_.clear();
    platform::Paths where = paths();
    where.temp_folder = c.temp.string();
    host::Outcome outcome = test_ticket(kData, where, recorder());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(error_of(outcome), "Impossible d'écrire le ticket " + (c.temp / "test.pdf").string() + " : " + c.cause);
    EXPECT_THAT(log_, ElementsAre("[ERROR] Failed to write PDF file"));
    EXPECT_THAT(starts_, IsEmpty());
  }
  EXPECT_EQ(read_file(root_ / "target"), "à garder");
}

TEST_F(TicketCommandTest, NoTemporaryFolderFailsSilently) {
  platform::Paths where = paths();
  where.temp_folder.clear();
  host::Outcome outcome = test_ticket(kData, where, recorder());
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(error_of(outcome), "Impossible d'écrire le ticket : aucun dossier temporaire n'est défini");
  EXPECT_THAT(log_, IsEmpty());
  EXPECT_THAT(starts_, IsEmpty());
}

}  // namespace
}  // namespace kiosk::ticket
