#include "ticket/ticket_commands.h"

#include "platform/error_log.h"
#include "platform/system_error.h"
#include "ticket/font_family.h"
#include "ticket/pdf_render.h"
#include "ticket/printing.h"
#include "ticket/ticket_document.h"
#include "ticket/ticket_file.h"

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

  FontLoad fonts = FontFamily::load(paths.fonts_folder, kTicketFamily);
  if (!fonts.family)
    return fail("Impossible de charger la police de caractère",
                "Impossible de charger la police de caractère : " + fonts.error);

  std::optional<Document> ticket = build_test_ticket(*fonts.family, {data[0], data[1], data[2], data[3]});
  if (!ticket) return fail("Ligne de tableau invalide", "Ligne de tableau invalide");

  PdfResult pdf = render_pdf(*ticket);
  if (!pdf.error.empty())
    return fail("Failed to write PDF file", "Impossible de créer le PDF du ticket : " + pdf.error);

  if (paths.temp_folder.empty())
    return Outcome::failure("Impossible d'écrire le ticket : aucun dossier temporaire n'est défini");
  std::string path = ticket_path(paths.temp_folder);
  if (std::error_code error = write_ticket_file(path, pdf.bytes))
    return fail("Failed to write PDF file",
                "Impossible d'écrire le ticket " + path + " : " + platform::system_error_text(error));

  PrintLaunch launch = print_launch(path);
  platform::StartResult started = start(launch.program, launch.args);
  if (!started.started())
    return Outcome::failure("Impossible de lancer l'impression (" + launch.program + ") : " + started.error);
  // Launched is all we know: the printing itself goes on without us.
  if (started.process_id != 0)
    platform::log_line("Impression réussie");
  else
    platform::log_error("Echec impression");
  return Outcome::null();
}

std::vector<host::Command> ticket_commands(const platform::Paths& paths) {
  return {{"test_ticket", {{"data", host::ArgType::TextList}}, [paths](const host::Args& args) {
             return test_ticket(args.list(0), paths, platform::start_detached);
           }}};
}

}  // namespace kiosk::ticket
