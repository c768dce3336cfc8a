/*
 * Adds the flags of the long-running modes to a command and starts the mode they ask for. runLive
 * gathers the documents, the settings and a way to reload them into a serve::Project, then hands
 * it to watchAndWrite, with writePage as the writer, or to serveProject. When both flags are
 * given, serving wins.
 */
#include "cli/live.h"

#include <charconv>
#include <filesystem>

#include "cli/settings_step.h"
#include "common/file.h"
#include "common/path.h"
#include "log/log.h"
#include "serve/session.h"
#include "settings/home.h"

namespace quirel::cli {

namespace {

Flag liveFlag(std::string name, std::string usage, bool boolean, std::string defaultValue) {
  Flag flag;
  flag.name = std::move(name);
  flag.usage = std::move(usage);
  flag.boolean = boolean;
  flag.defaultValue = std::move(defaultValue);
  return flag;
}

Result<int> portOf(const Command& command) {
  Result<std::string> text = command.getString("port");
  if (!text) return std::unexpected(text.error());
  // The whole text has to be a number in range: "80x" stops before the end, "-1" and "70000" fail
  // the range test, and an empty or overlong number sets the error code.
  int port = -1;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), port);
  if (error != std::errc() || end != text->data() + text->size() || port < 0 || port > 65535) {
    return fail("invalid port " + *text + ": a number from 0 to 65535");
  }
  return port;
}

// The settings file the run read, watched for changes.
std::string settingsFileOf(const Command& command) {
  // A non-empty --config wins; otherwise the file under the home folder is used, and the path is
  // empty when no home folder is found.
  Result<std::string> given = command.root().getString("config");
  if (given && !given->empty()) return *given;
  Result<std::string> home = settings::homeFolder();
  return home ? path::join(*home, ".quirel/config.yaml") : std::string();
}

Status writePage(const std::string& path, const std::string& page) {
  std::error_code ignored;
  // A folder that can't be made is not reported by itself; only the status of replaceFile reaches
  // the caller.
  std::filesystem::create_directories(std::string(path::dirName(path)), ignored);
  return replaceFile(path, page, 0666);
}

}  // namespace

void addLiveFlags(Command& command) {
  command.addFlag(liveFlag(
      "watch", "render again whenever the document, its images, the settings or an override change",
      true, "false"));
  command.addFlag(liveFlag(
      "serve", "serve the pages at http://127.0.0.1:PORT/ and reload open tabs on every change",
      true, "false"));
  command.addFlag(liveFlag("port", "port for --serve; 0 takes any free port", false, "8080"));
  command.addFlag(liveFlag(
      "host", "address for --serve; any but 127.0.0.1 makes the pages reachable from the network",
      false, "127.0.0.1"));
  command.addFlag(liveFlag("open", "open the --serve address in the browser", true, "false"));
}

std::optional<Status> runLive(Command& command, const Config& config,
                              const std::vector<std::string>& documents, bool collection) {
  const bool serve = command.getBool("serve").value_or(false);
  const bool watch = command.getBool("watch").value_or(false);
  // Nothing, as opposed to a Status, tells the caller to go on with its ordinary single run.
  if (!serve && !watch) return std::nullopt;

  serve::Project project;
  project.kind = collection ? serve::ProjectKind::Collection : serve::ProjectKind::Documents;
  project.documents = documents;
  if (collection) project.mode = command.getString("mode").value_or("separated");
  project.settingsFile = settingsFileOf(command);
  project.config = config;
  // The command is captured by reference, so it has to outlive every use of the project. The
  // reload starts from the root command, whichever command is running.
  project.reloadSettings = [&command] { return initConfig(command.root()); };

  if (!serve) return serve::watchAndWrite(project, writePage);

  // This limit holds for serving only; --watch has returned above with any number of documents.
  if (documents.size() != 1) {
    return fail("--serve takes one file, received " + std::to_string(documents.size()));
  }
  // The port is parsed only on this path, so a bad --port does not stop a run with --watch alone.
  Result<int> port = portOf(command);
  if (!port) return std::unexpected(port.error());
  serve::ServeOptions options;
  options.server.port = *port;
  options.server.host = command.getString("host").value_or("127.0.0.1");
  options.open = command.getBool("open").value_or(false);
  return serve::serveProject(project, options);
}

}  // namespace quirel::cli
