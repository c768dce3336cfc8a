#include "highlight/line_highlighter.h"

namespace quirel::highlight {
namespace {

// Broken definitions can switch contexts forever without consuming text.
constexpr int loopLimit = 1024;

// Each line gets a fresh number, which invalidates every rule's remembered
// skip position at once. The rules are the thread's own, and so is the
// count.
thread_local std::uint64_t skipGeneration = 0;

// False when the switch tried to pop the initial context.
bool switchContext(HighlightState& state, const ContextSwitch& change, Captures captures) {
  bool initialSurvived = true;
  if (change.popCount > 0) {
    const auto size = static_cast<int>(state.stack.size());
    initialSurvived = size > change.popCount;
    state.stack.resize(static_cast<std::size_t>(std::max(1, size - change.popCount)));
  }
  if (change.context != nullptr) {
    state.stack.push_back({change.context, std::move(captures)});
    return true;
  }
  return initialSurvived;
}

Context* top(const HighlightState& state) {
  return state.stack.back().context;
}

void followEmptyLine(HighlightState& state) {
  for (int turns = 0; !top(state)->lineEmpty.isStay || !top(state)->lineEnd.isStay;) {
    const ContextSwitch& change =
        !top(state)->lineEmpty.isStay ? top(state)->lineEmpty : top(state)->lineEnd;
    if (!switchContext(state, change, {})) break;
    if (++turns > loopLimit) break;
  }
}

void followLineEnd(HighlightState& state) {
  for (int turns = 0; !top(state)->lineEnd.isStay;) {
    if (!switchContext(state, top(state)->lineEnd, {})) break;
    if (++turns > loopLimit) break;
  }
}

int firstNonSpace(std::u16string_view line, const CharTables& chars) {
  int i = 0;
  while (i < static_cast<int>(line.size()) && chars.space.test(line[i])) ++i;
  return i;
}

// What a line's scan keeps from one offset to the next.
struct LineScan {
  std::u16string_view line;
  const CharTables& chars;
  int nonSpace = -1;  // found when a rule first asks for it
  // Skip positions of rules that use captures hold only for the captures
  // they were found with.
  Captures lastSkipCaptures;
};

// What the first rule of the current context that matches at an offset did.
struct RuleStep {
  int next = 0;  // where the match ends; at or before the offset when none matched
  const Format* format = nullptr;
  bool lookedAhead = false;
  bool lineContinues = false;
};

RuleStep applyFirstMatch(HighlightState& state, LineScan& scan, int offset) {
  RuleStep step;
  for (Rule* rule : top(state)->rules) {
    if (rule->column >= 0 && rule->column != offset) continue;
    if (rule->firstNonSpace) {
      if (scan.nonSpace < 0) scan.nonSpace = firstNonSpace(scan.line, scan.chars);
      if (offset > scan.nonSpace) continue;
    }
    const Captures& captures = state.stack.back().captures;
    if (rule->dynamic && scan.lastSkipCaptures != captures) ++skipGeneration;
    const int skip = rule->skipLine == skipGeneration ? rule->skipOffset : 0;
    if (skip < 0 || skip > offset) continue;
    RuleMatch match = matchRule(*rule, scan.line, offset, captures, scan.chars);
    step.next = match.end;
    if (match.skip < 0 || match.skip > skip) {
      rule->skipLine = skipGeneration;
      rule->skipOffset = match.skip;
      if (rule->dynamic) scan.lastSkipCaptures = captures;
    }
    if (step.next <= offset) continue;
    switchContext(state, rule->context, std::move(match.captures));
    if (rule->lookAhead) {
      step.lookedAhead = true;
      return step;
    }
    step.format = rule->format->id != 0 ? rule->format : top(state)->attribute;
    step.lineContinues = step.next == static_cast<int>(scan.line.size()) &&
                         rule->type == syntax::RuleType::LineContinue;
    return step;
  }
  return step;
}

}  // namespace

void highlightLine(Definition& definition, std::u16string_view line, HighlightState& state,
                   std::vector<FormatRange>& ranges) {
  if (state.stack.empty()) state.stack.push_back({definition.initialContext(), {}});
  if (line.empty()) {
    followEmptyLine(state);
    ranges.push_back({0, 0, top(state)->attribute});
    return;
  }
  ++skipGeneration;
  LineScan scan{line, syntaxData().chars, -1, {}};
  const int size = static_cast<int>(line.size());
  bool lineContinues = false;
  const Format* current = top(state)->attribute;
  int begin = 0;
  int offset = 0;
  int lastOffset = 0;
  int stalls = 0;
  do {
    if (lastOffset == offset) {
      if (++stalls > loopLimit) break;
    } else {
      lastOffset = offset;
      stalls = 0;
    }
    RuleStep step = applyFirstMatch(state, scan, offset);
    if (step.lookedAhead) continue;
    lineContinues = lineContinues || step.lineContinues;
    if (step.next <= offset) {
      if (top(state)->fallthrough) {
        switchContext(state, top(state)->fallthroughContext, {});
        continue;
      }
      step.next = offset + 1;
      step.format = top(state)->attribute;
    }
    if (step.format != current && step.format->id != current->id) {
      if (offset > 0) ranges.push_back({begin, offset - begin, current});
      begin = offset;
      current = step.format;
    }
    offset = step.next;
  } while (offset < size);
  if (begin < offset) ranges.push_back({begin, size - begin, current});
  if (!lineContinues) followLineEnd(state);
}

}  // namespace quirel::highlight
