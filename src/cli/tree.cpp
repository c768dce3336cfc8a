/*
 * Builds the whole command line of quirel as a tree of commands with their help texts, flags and
 * actions. buildCommandTree first puts the shared flag variables back to their defaults, then
 * fills each command and hands it over to the root. Some flags carry a pointer into those
 * variables, which initConfig reads without asking which command ran; config, quiet, verbose and
 * online-fonts it looks up on the root by name. The help and completion actions climb to the root
 * when they run, so they see the finished tree and not the half-built one.
 */
#include "cli/tree.h"

#include "cli/completion.h"
#include "cli/help.h"
#include "cli/live.h"
#include "cli/run.h"

namespace quirel::cli {

namespace {

constexpr const char* kRenderLong =
    "Renders each markdown file to one self-contained HTML page named after it\n"
    "(talk.md gives talk.html), in the working directory or the directory given\n"
    "with -o. Names ending in .md (in any letter case) or .markdown are markdown.\n"
    "A file that fails is reported and the others are still rendered; the exit\n"
    "status is then 1.\n"
    "\n"
    "The look follows the settings file: style_add (stylesheets added after the\n"
    "built-in ones, also a front matter key), accent_color, font_body,\n"
    "font_heading, color_scheme (auto, light or dark), and tmpl_path for templates\n"
    "of your own; `quirel theme export` writes the built-in theme as files to start\n"
    "from.";

// Plain text that nothing ties to the flags: a renamed flag has to be changed here by hand too.
// --strict comes from addRootFlags, the others from addOutputFlag and addPageFlags.
constexpr const char* kRenderExamples =
    "  quirel render notes/talk.md           # writes ./talk.html\n"
    "  quirel render -o site *.md            # one page per file, in site/\n"
    "  quirel render --strict notes/talk.md  # status 1 if the page has warnings\n"
    "  quirel render --pdf notes/talk.md     # writes ./talk.pdf, printed by Chromium\n"
    "  quirel render --epub notes/talk.md    # writes ./talk.epub, an e-book";

// Adjacent literals join with nothing between them, so a line ends only where \n is written. The
// first paragraph is therefore one long line, unlike the render text, which is broken by hand.
constexpr const char* kBindLong =
    "Bind makes one collection of the markdown files an index lists: a cover and a page per "
    "section in the separated mode, or all of it on a single page in the combined mode. The "
    "pages go to the working directory or the directory given with -o.\n"
    "\n"
    "\tYou should supply a _index.md file with a front matter and a list of files to bind. For "
    "instance:\n"
    "\t---\n"
    "\ttitle: Field Notes on Rivers\n"
    "\tauthor: Ada Brook\n"
    "\tdate: 01.01.1970\n"
    "\tdescription: Four short essays about moving water.\n"
    "\t---\n"
    "\n"
    "\t- [Headwaters](01_headwaters.md)\n"
    "\t- [Meanders](02_meanders.md)\n"
    "\t- [Floodplains](03_floodplains.md)\n"
    "\t- [The Delta](04_delta.md)\n";

constexpr const char* kBindExamples =
    "  quirel bind book/_index.md                    # a cover page and one page per section\n"
    "  quirel bind -m combined book/_index.md        # one page for reading and printing\n"
    "  quirel bind -o site book/_index.md            # the pages go into site/\n"
    "  quirel bind -m combined --pdf book/_index.md  # the whole collection as one PDF\n"
    "  quirel bind --epub book/_index.md             # one e-book, a chapter per section";

// Sets what text flags have in common. A value name, a word list or a target variable is filled in
// by the caller on the result, as addOutputFlag does.
Flag textFlag(std::string name, char shorthand, std::string usage, std::string defaultValue,
              ValueHint hint) {
  Flag flag;
  flag.name = std::move(name);
  flag.shorthand = shorthand;
  flag.usage = std::move(usage);
  flag.defaultValue = std::move(defaultValue);
  flag.hint = hint;
  return flag;
}

// A switch that is off by default. The default is the word "false" because defaultValue holds text
// for both kinds of flag; a shorthand of 0 means there is no one-letter form.
Flag boolFlag(std::string name, char shorthand, std::string usage) {
  Flag flag;
  flag.name = std::move(name);
  flag.shorthand = shorthand;
  flag.boolean = true;
  flag.usage = std::move(usage);
  flag.defaultValue = "false";
  return flag;
}

std::unique_ptr<Command> makeCommand(std::string name, std::string use, std::string shortText) {
  auto command = std::make_unique<Command>();
  command->name = std::move(name);
  command->use = std::move(use);
  command->shortText = std::move(shortText);
  // The parameter `name` has been moved from by now, so the text is made from command->name.
  // Adding the flag here gives every command of the tree its own -h.
  command->addFlag(boolFlag("help", 'h', "help for " + command->name));
  return command;
}

// Follows the words down from the root, one level per word: `help theme export` goes root, theme,
// export and prints the help of the last. With no words the loop is skipped and the root's own
// help is printed.
std::unique_ptr<Command> makeHelpCommand() {
  auto help = makeCommand("help", "help [command]", "Help about any command");
  help->longText =
      "Help provides help for any command in the application.\n"
      "Simply type quirel help [path to command] for full details.";
  help->action = [](Command& self, const std::vector<std::string>& args, Io& io) {
    const Command* target = &self.root();
    for (const std::string& word : args) {
      const Command* next = target->child(word);
      if (!next) {
        // `target` is still the last command that matched, so for `help theme foo` the error
        // speaks of theme's sub-commands and not of the root's.
        reportUnknownCommand(*target, word, io);
        return Outcome::Failed;
      }
      target = next;
    }
    io.out << helpText(*target);
    return Outcome::Succeeded;
  };
  return help;
}

// Makes one sub-command per row of a table, so a further shell needs only a row with its name, its
// instructions and a script function of the same signature.
std::unique_ptr<Command> makeCompletionCommand() {
  auto completion = makeCommand("completion", "completion",
                                "Generate the autocompletion script for the specified shell");
  completion->longText =
      "Generate the autocompletion script for quirel for the specified shell.\n"
      "See each sub-command's help for details on how to use the generated script.";
  struct Shell {
    const char* name;
    const char* how;
    std::string (*script)(const Command&);
  };
  const Shell shells[] = {
      {"bash",
       "To load completions in the current shell session:\n\n"
       "\tsource <(quirel completion bash)\n\n"
       "To load completions for every new session, save the output into a file that your\n"
       "~/.bashrc sources, or into ~/.local/share/bash-completion/completions/quirel.",
       bashCompletion},
      {"zsh",
       "To load completions in the current shell session:\n\n"
       "\tsource <(quirel completion zsh)\n\n"
       "To load completions for every new session, save the output as _quirel in a folder\n"
       "of your $fpath, and make sure ~/.zshrc runs \"autoload -U compinit; compinit\".",
       zshCompletion},
      {"fish",
       "To load completions in the current shell session:\n\n"
       "\tquirel completion fish | source\n\n"
       "To load completions for every new session:\n\n"
       "\tquirel completion fish > ~/.config/fish/completions/quirel.fish",
       fishCompletion},
  };
  for (const Shell& shell : shells) {
    auto command = makeCommand(shell.name, shell.name,
                               std::string("Generate the autocompletion script for ") + shell.name);
    command->longText = std::string("Generate the autocompletion script for the ") + shell.name +
                        " shell.\n\n" + shell.how;
    command->maxArgs = 0;
    // The table and the loop variable are gone once this function returns, while the action runs
    // much later. The lambda therefore holds its own copy of the function pointer.
    auto script = shell.script;
    command->action = [script](Command& self, const std::vector<std::string>&, Io& io) {
      // The root is looked up when the action runs: while this command is being built it has no
      // parent yet, and commands are still to be added after it.
      io.out << script(self.root());
      return Outcome::Succeeded;
    };
    completion->add(std::move(command));
  }
  return completion;
}

// `theme` itself gets no action here, only the `export` sub-command does. The caller supplies that
// action, so this code knows nothing of how the files are written.
std::unique_ptr<Command> makeThemeCommand(Action exportAction) {
  auto theme = makeCommand("theme", "theme", "Start a theme from the built-in one");
  theme->longText =
      "A theme is the page's templates, stylesheets and reader script as files of your own,\n"
      "named by a settings file.";
  auto exporter = makeCommand("export", "export [flags] DIR",
                              "Write the built-in templates, styles and script into DIR");
  exporter->longText =
      "Writes the built-in templates (templates/), stylesheets (styles/) and reader script\n"
      "(scripts/) into DIR as files to edit, with a README.md about them and a settings\n"
      "file, config.yaml, that names them. Rendering with that settings file makes the\n"
      "built-in page until you change the files. DIR is created if missing; files already\n"
      "there are never overwritten.";
  exporter->examples =
      "  quirel theme export ~/my-theme                        # writes the theme\n"
      "  quirel -c ~/my-theme/config.yaml render notes/talk.md # renders with it";
  // Equal limits ask for exactly one argument, the DIR of the usage line.
  exporter->minArgs = 1;
  exporter->maxArgs = 1;
  exporter->action = std::move(exportAction);
  theme->add(std::move(exporter));
  return theme;
}

std::unique_ptr<Command> makeVersionCommand(std::string version) {
  auto command = makeCommand("version", "version", "Print the version of quirel");
  command->maxArgs = 0;
  // Captured by value: the parameter ends with this function, but the text is needed when the
  // command runs.
  command->action = [version](Command&, const std::vector<std::string>&, Io& io) {
    io.out << "quirel " << version << "\n";
    return Outcome::Succeeded;
  };
  return command;
}

// initConfig reads config, quiet, verbose and online-fonts from the root by these exact names, so
// a rename has to be made in both places. With both -q and -v given, -v wins, because
// levelFromFlags asks for it first.
void addRootFlags(Command& root) {
  root.addFlag(
      textFlag("config", 'c', "Location of configuration file to use", "", ValueHint::File), true);
  root.addFlag(
      boolFlag("online-fonts", 0, "Load fonts from CDN instead of embedding them in the output"),
      true);
  root.addFlag(boolFlag("quiet", 'q', "log errors only"), true);
  root.addFlag(boolFlag("verbose", 'v', "log everything, debug lines included"), true);
  root.addFlag(boolFlag("strict", 0, "fail (exit status 1) when a page is written with warnings"),
               true);
  root.addFlag(boolFlag("version", 0, "version for quirel"));
}

// render and bind share the output directory and its variable.
void addOutputFlag(Command& command) {
  // The "." here and the initial value of FlagVariables::outputDirectory state the same default
  // twice and have to stay equal. initConfig puts the directory over the one in the settings
  // unless it is empty.
  Flag output = textFlag("output", 'o', "write the pages into this directory", ".",
                         ValueHint::Directory);
  output.valueName = "directory";
  // Both commands point at one variable. That works because one command runs per call, and the
  // variable is static, so the pointer outlives the tree.
  output.textTarget = &flagVariables().outputDirectory;
  command.addFlag(std::move(output));
}

// render and bind make the same kinds of page.
void addPageFlags(Command& command) {
  // The three flags with a target are weighed against each other in initConfig: --no-notes with
  // --with-notes is refused, and --pdf alone leaves the notes out. epub has no variable of its
  // own.
  Flag pdf = boolFlag("pdf", 0, "write PDF files, printed by Chromium or Chrome, instead of pages");
  pdf.boolTarget = &flagVariables().pdf;
  command.addFlag(std::move(pdf));
  command.addFlag(boolFlag("epub", 0, "write an EPUB e-book instead of pages"));
  Flag noNotes = boolFlag("no-notes", 0, "leave the speaker notes out of the page");
  noNotes.boolTarget = &flagVariables().noNotes;
  command.addFlag(std::move(noNotes));
  Flag withNotes =
      boolFlag("with-notes", 0, "print the speaker notes too, on paper and in PDF files");
  withNotes.boolTarget = &flagVariables().withNotes;
  command.addFlag(std::move(withNotes));
}

}  // namespace

// One set of values for the whole process, made at the first call. The language guards only that
// first construction against threads, not later reads and writes of the fields.
FlagVariables& flagVariables() {
  static FlagVariables variables;
  return variables;
}

std::unique_ptr<Command> buildCommandTree(Actions actions) {
  FlagVariables& variables = flagVariables();
  // Clears what an earlier tree in the same process may have left behind. Assigning keeps the
  // object where it is, so pointers to its fields stay valid; it must come before the flags are
  // built and parsed.
  variables = FlagVariables{};

  auto root = makeCommand("quirel", "quirel",
                          "Formats markdown files into presentable or readable documents.");
  addRootFlags(*root);

  auto bind = makeCommand("bind", "bind [flags] INDEX.md", "Binds multiple markdown files");
  bind->longText = kBindLong;
  bind->examples = kBindExamples;
  bind->minArgs = 1;
  bind->maxArgs = 1;
  bind->action = std::move(actions.bind);
  // addFlag returns the flag held by the command, so setting the words through the reference
  // reaches it; a copy would lose them. The default has to be one of the words.
  Flag& mode = bind->addFlag(textFlag(
      "mode", 'm', "output mode: separated (one page per section) or combined (a single page)",
      "separated", ValueHint::Words));
  mode.words = {"separated", "combined"};
  // Kept as text, since initConfig checks it: digits only, up to 1024. It does so for render too,
  // which has no such flag, so the default in FlagVariables must itself pass; an empty one would
  // make every run fail.
  Flag jobs = textFlag("jobs", 'j', "render the sections on N threads at once (0: one per core)",
                       "0", ValueHint::None);
  jobs.textTarget = &variables.jobs;
  bind->addFlag(std::move(jobs));
  addOutputFlag(*bind);
  addLiveFlags(*bind);
  addPageFlags(*bind);

  auto render =
      makeCommand("render", "render [flags] FILE.md...", "Renders each markdown file to a page");
  render->longText = kRenderLong;
  render->examples = kRenderExamples;
  // Only a lower limit is set, as render takes any number of files, where bind takes one index.
  render->minArgs = 1;
  render->action = std::move(actions.render);
  Flag ast = boolFlag("ast", 0, "show the abstract syntax tree on parsing");
  ast.boolTarget = &variables.ast;
  render->addFlag(std::move(ast));
  addOutputFlag(*render);
  addLiveFlags(*render);
  addPageFlags(*render);

  // The move empties `bind`, as it does `render` below, so flags and texts must be complete before
  // this point. The commands are added in alphabetical order.
  root->add(std::move(bind));
  root->add(makeCompletionCommand());
  root->add(makeHelpCommand());
  root->add(std::move(render));
  root->add(makeThemeCommand(std::move(actions.themeExport)));
  root->add(makeVersionCommand(std::move(actions.version)));
  return root;
}

}  // namespace quirel::cli
