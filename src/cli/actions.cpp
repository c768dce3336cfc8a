#include "cli/actions.h"

#include <sys/stat.h>

#include "binder/binder.h"
#include "cli/live.h"
#include "cli/settings_step.h"
#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "render/output_file.h"
#include "render/render.h"

namespace quirel::cli {

Status renderAction(Command& command, const std::vector<std::string>& args, Io&) {
  initConfig(command.root());
  const std::string& input = args.front();
  std::string_view extension = path::extension(input);
  if (extension != ".md" && extension != ".MD") {
    log::error("input file is not markdown");
    return fail("input file is not markdown: " + input);
  }
  if (auto live = runLive(command, args, false)) return *live;
  render::OutputFile output = render::MakeOutputFile(input);
  if (output.error) {
    log::error("failed to make output directory", {{"err", *output.error}});
    return std::unexpected(*output.error);
  }
  log::info("rendering", {{"src", input}});
  Result<std::string> page = render::Render(input, "", 0);
  if (!page) {
    log::error("failed to render", {{"err", page.error()}});
    return std::unexpected(page.error());
  }
  // The file exists already, so it keeps the mode it was created with:
  // pages are documents and are never made executable.
  if (Status written = writeFile(output.path, *page, 0666); !written) {
    log::error("failed to write file", {{"err", written.error()}});
    return written;
  }
  log::info("rendered to " + output.path + "!");
  return {};
}

Status bindAction(Command& command, const std::vector<std::string>& args, Io&) {
  initConfig(command.root());
  const std::string& index = args.front();
  if (path::extension(index) != ".md") {
    log::error("input file not markdown", {{"file", index}});
    return fail("input file is not markdown: " + index);
  }
  struct stat st {};
  if (::stat(index.c_str(), &st) != 0) {
    log::error("input file not found", {{"file", index}});
    return fail("input file not found: " + index);
  }
  Result<std::string> mode = command.getString("mode");
  if (!mode) return std::unexpected(mode.error());
  if (auto live = runLive(command, {index}, true)) return *live;
  return binder::Bind(index, *mode);
}

}  // namespace quirel::cli
