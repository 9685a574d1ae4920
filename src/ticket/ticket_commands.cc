#include "ticket/ticket_commands.h"

#include "platform/error_log.h"
#include "platform/files.h"
#include "ticket/font_family.h"
#include "ticket/pdf_render.h"
#include "ticket/printing.h"
#include "ticket/ticket_document.h"

namespace kiosk::ticket {
namespace {

using host::Outcome;

// The log line is fixed and says less than the failure text, which names the cause.
Outcome fail(std::string_view log_text, const std::string& text) {
  platform::log_error(log_text);
  return Outcome::failure(text);
}

}  // namespace

Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                    const platform::ProcessStarter& start) {
  if (data.size() < 4) {
    std::string text = "Données du ticket incomplètes : 4 textes attendus (nom, adresse, date, heure), " +
                       std::to_string(data.size()) + " reçu(s)";
    return fail(text, text);
  }

  platform::Result<std::unique_ptr<FontFamily>> fonts = FontFamily::load(paths.fonts_folder, kTicketFamily);
  if (!fonts)
    return fail("Impossible de charger la police de caractère",
                "Impossible de charger la police de caractère : " + fonts.error().text);

  platform::Result<Document> ticket = build_test_ticket(**fonts, {data[0], data[1], data[2], data[3]});
  if (!ticket) return fail(ticket.error().text, ticket.error().text);

  platform::Result<std::string> pdf = render_pdf(*ticket);
  if (!pdf) return fail("Failed to write PDF file", "Impossible de créer le PDF du ticket : " + pdf.error().text);

  if (paths.temp_folder.empty())
    return Outcome::failure("Impossible d'écrire le ticket : aucun dossier temporaire n'est défini");
  std::string path = ticket_path(paths.temp_folder);
  if (auto written = platform::write_file_replacing(path, *pdf); !written)
    return fail("Failed to write PDF file", "Impossible d'écrire le ticket " + path + " : " + written.error().text);

  PrintLaunch launch = print_launch(path);
  platform::Result<long> started = start(launch.program, launch.args, launch.folder);
  if (!started)
    return Outcome::failure("Impossible de lancer l'impression (" + launch.program + ") : " + started.error().text);
  // Launched is all we know: the printing itself goes on without us.
  if (*started != 0)
    platform::log_line("Impression réussie");
  else
    platform::log_error("Echec impression");
  return Outcome::null();
}

std::vector<host::Command> ticket_commands(const platform::Paths& paths) {
  return {
      {.name = "test_ticket",
       .args = {{"data", host::ArgType::TextList}},
       .run =
           [paths](const host::Args& args) { return test_ticket(args.list("data"), paths, platform::start_detached); },
       .runs = host::Runs::Worker}};
}

}  // namespace kiosk::ticket
