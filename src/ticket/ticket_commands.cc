/*
 * Turns four texts into a PDF ticket on disk and hands its printing to another program. Both
 * overloads of test_ticket call write_ticket first and return its failure at once, so nothing is
 * started unless the file was written. The route through PowerShell prints that file, while the
 * route through lp also gets a cut copy in memory and passes it as the program's input.
 * print_test_ticket picks the route at compile time, and ticket_commands wraps it as a command run
 * on a worker.
 */
#include "ticket/ticket_commands.h"

#include "platform/error_log.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process_run.h"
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

// Builds the ticket and writes it as "test.pdf" in the temporary folder; with `cut`, also
// renders the copy cut to the content. A null outcome once written.
Outcome write_ticket(const std::vector<std::string>& data, const platform::Paths& paths, CutPdf* cut) {
  // This must stay ahead of data[0] to data[3] below, because indexing a vector checks no bounds.
  // Three texts are refused, five pass.
  if (data.size() < 4) {
    std::string text = "Données du ticket incomplètes : 4 textes attendus (nom, adresse, date, heure), " +
                       std::to_string(data.size()) + " reçu(s)";
    return fail(text, text);
  }

  // The family stays owned here until the function returns, so it outlives the document built from
  // it and both renderings.
  platform::Result<std::unique_ptr<FontFamily>> fonts = FontFamily::load(paths.fonts_folder, kTicketFamily);
  if (!fonts)
    return fail("Impossible de charger la police de caractère",
                "Impossible de charger la police de caractère : " + fonts.error().text);

  platform::Result<Document> ticket = build_test_ticket(**fonts, {data[0], data[1], data[2], data[3]});
  if (!ticket) return fail(ticket.error().text, ticket.error().text);

  // Everything is rendered in memory before the file is touched, so a failure up to here leaves an
  // earlier ticket as it was.
  platform::Result<std::string> pdf = render_pdf(*ticket);
  if (!pdf) return fail("Failed to write PDF file", "Impossible de créer le PDF du ticket : " + pdf.error().text);
  // A null `cut` skips this second rendering. The copy is handed over before the file is written,
  // so the caller may use it only after an ok outcome.
  if (cut) {
    platform::Result<CutPdf> copy = render_pdf_cut(*ticket, kRollMarginMm);
    if (!copy) return fail("Failed to write PDF file", "Impossible de créer le PDF du ticket : " + copy.error().text);
    *cut = std::move(*copy);
  }

  // This failure bypasses fail(), so it reaches the caller but adds no line to the log.
  if (paths.temp_folder.empty())
    return Outcome::failure("Impossible d'écrire le ticket : aucun dossier temporaire n'est défini");
  std::string path = ticket_path(paths.temp_folder);
  if (auto written = platform::write_file_replacing(path, *pdf); !written)
    return fail("Failed to write PDF file", "Impossible d'écrire le ticket " + path + " : " + written.error().text);
  return Outcome::null();
}

Outcome launch_failure(const std::string& program, const platform::Error& error) {
  return Outcome::failure("Impossible de lancer l'impression (" + program + ") : " + error.text);
}

}  // namespace

Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                    const platform::ProcessStarter& start) {
  if (Outcome written = write_ticket(data, paths, nullptr); !written.ok()) return written;
  PrintLaunch launch = powershell_print_launch(platform::system_folder(), platform::program_folder());
  // Two results are told apart: an error means nothing was launched and fails the command, while
  // an identifier of 0 still succeeds and only changes the log line.
  platform::Result<long> started = start(launch.program, launch.args, launch.folder);
  if (!started) return launch_failure(launch.program, started.error());
  // Launched is all we know: the printing itself goes on without us.
  if (*started != 0)
    platform::log_line("Impression réussie");
  else
    platform::log_error("Echec impression");
  return Outcome::null();
}

Outcome test_ticket(const std::vector<std::string>& data, const platform::Paths& paths,
                    const platform::ProgramRunner& run) {
  CutPdf cut;
  if (Outcome written = write_ticket(data, paths, &cut); !written.ok()) return written;
  platform::ProgramCall lp = lp_print_call(cut.height_mm);
  lp.input = std::move(cut.bytes);
  // Only a failure to run lp fails the command. A late lp or a non-zero exit status still ends in
  // a null outcome and shows in the log alone.
  platform::Result<platform::Finished> finished = run(lp);
  if (!finished) return launch_failure(lp.program, finished.error());
  // lp only queues the job: whether CUPS took it is known, the printing itself is not awaited.
  std::vector<std::string> lines = lp_log_lines(*finished);
  // The queue is looked at only once lp has ended in time with status 0. Lines about a stopped
  // queue replace those of lp; with no queue name, or if lpstat cannot be run, the lines of lp are
  // kept.
  if (finished->in_time && finished->exit_status == 0) {
    if (std::string queue = lp_job_queue(finished->output); !queue.empty()) {
      platform::Result<platform::Finished> state = run(lpstat_call(queue));
      if (state) {
        if (std::vector<std::string> stopped = stopped_queue_lines(*state); !stopped.empty()) lines = stopped;
      }
    }
  }
  for (const std::string& line : lines) platform::log_line(line);
  return Outcome::null();
}

namespace {

// This platform's printing: PowerShell and the reader on Windows, lp elsewhere.
Outcome print_test_ticket(const std::vector<std::string>& data, const platform::Paths& paths) {
#ifdef _WIN32
  return test_ticket(data, paths, platform::start_detached);
#else
  return test_ticket(data, paths, platform::ProgramRunner([](const platform::ProgramCall& call) {
                       return platform::run_bounded(call, kLpLimit);
                     }));
#endif
}

}  // namespace

std::vector<host::Command> ticket_commands(const platform::Paths& paths) {
  // The lambda holds its own copy of `paths`, so the entry stays usable after the caller's object
  // is gone.
  return {{.name = "test_ticket",
           .args = {{"data", host::ArgType::TextList}},
           .run = [paths](const host::Args& args) { return print_test_ticket(args.list("data"), paths); },
           .runs = host::Runs::Worker}};
}

}  // namespace kiosk::ticket
