/*
 * Checks formulaFault, which takes the TeX source of a formula and returns a description of a
 * fault in it, or an empty string when it has nothing to report. One table holds formulas that
 * must pass, another pairs broken ones with the exact message, and a last case covers nesting too
 * deep to be judged.
 */
#include "render/math_check.h"

#include <gtest/gtest.h>

#include <string>

namespace quirel::render {
namespace {

// Formulas the engine typesets: none of them may be warned about.
TEST(FormulaFault, TypesetFormulasPass) {
  // A command defined by \newcommand or \def counts as known in the rest of its formula. Braces
  // and commands inside a comment or \verb are not checked.
  for (const char* tex : {
           R"(x^2 + y_1')",
           R"(\frac{n(n+1)}{2})",
           R"(\sum\limits_{i=1}^{n} i^2 \quad \int_0^\infty e^{-x}\,dx)",
           R"(\left( \frac{a}{b} \middle| c \right) \left. x \right\} )",
           R"(\begin{pmatrix} 1 & 2 \\[2pt] 3 & 4 \end{pmatrix})",
           R"(\begin{array}{c|c} a & b \end{array} \operatorname*{arg\,max}_x)",
           R"(\newcommand{\field}{\mathbb{F}} x \in \field \quad \R)",
           R"(\def\sq#1{#1^2} \sq{x})",
           R"(\text{it costs 50\% less} % a comment with } and \nosuch
              + 1)",
           R"(\verb|\nosuch{| + \sqrt[3]{x})",
           R"({}^{14}_{6}\mathrm{C} \quad x'^2)",
       }) {
    EXPECT_EQ(formulaFault(tex), "") << tex;
  }
}

TEST(FormulaFault, FaultsTheEngineStopsAtAreNamed) {
  struct Case {
    const char* tex;
    const char* fault;
  };
  // The innermost open group decides the message: in the case with \left inside braces, '}' meets
  // the open \left and so closes no '{'. The lone \field is unknown although a formula above
  // defines it, so definitions must end with their formula.
  for (const Case& c : {
           Case{R"(\fract{1}{2})", R"(unknown command \fract)"},
           Case{R"(\frac{1}{2)", "'{' is never closed"},
           Case{R"(x}^2)", "'}' closes no '{'"},
           Case{R"(\begin{pmatrix} 1 \end{bmatrix})",
                R"(\begin{pmatrix} is ended by \end{bmatrix})"},
           Case{R"(\begin{table} x \end{table})", "no environment is called \"table\""},
           Case{R"(\begin{cases} x)", R"(\begin{cases} is never closed)"},
           Case{R"(\left( x)", R"(\left is never closed)"},
           Case{R"(x \right))", R"(\right without \left)"},
           Case{R"({\left( x } \right))", "'}' closes no '{'"},
           Case{R"(x^a^b)", "two superscripts on one atom"},
           Case{R"(x_{i}_{j})", "two subscripts on one atom"},
           Case{R"(x^)", "nothing after '^'"},
           Case{R"(a \)", R"(a lone '\' at the end)"},
           Case{R"(\field)", R"(unknown command \field)"},
       }) {
    EXPECT_EQ(formulaFault(c.tex), c.fault) << c.tex;
  }
}

// A formula nested past reason gets no verdict rather than a stack overflow.
TEST(FormulaFault, DeepNestingIsLeftToTheEngine) {
  // The braces balance, 100,000 on each side, so only the depth is unusual.
  const std::string deep = std::string(100'000, '{') + "x" + std::string(100'000, '}');
  EXPECT_EQ(formulaFault(deep), "");
}

}  // namespace
}  // namespace quirel::render
