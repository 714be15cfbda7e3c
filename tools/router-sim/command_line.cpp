/*
 * Turns a command line into words in a single pass, and offers helpers that rejoin words or
 * compare a run of them with expected ones.
 */
#include "tools/router-sim/command_line.h"

namespace router_sim {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<Words> SplitCommand(std::string_view command) {
  Words words;
  size_t i = 0;
  while (i < command.size()) {
    if (IsBlank(command[i])) {
      ++i;
      continue;
    }
    std::string word;
    // A closing quote ends the word even without a blank after it, so "a"b gives a and b, and ""
    // gives an empty word. A quote in the middle of an unquoted word is kept as a plain character.
    if (command[i] == '"') {
      ++i;
      bool closed = false;
      while (i < command.size()) {
        char c = command[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\' && i < command.size()) c = command[i++];
        word.push_back(c);
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < command.size() && !IsBlank(command[i])) word.push_back(command[i++]);
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::string JoinWords(const Words& words, size_t from) {
  std::string out;
  for (size_t i = from; i < words.size(); ++i) {
    if (!out.empty()) out.push_back(' ');
    out += words[i];
  }
  return out;
}

bool WordsAt(const Words& words, size_t from, std::initializer_list<const char*> expected) {
  // Checked first so that the loop cannot index past the end.
  if (words.size() < from + expected.size()) return false;
  size_t i = from;
  for (const char* word : expected) {
    if (words[i++] != word) return false;
  }
  return true;
}

}  // namespace router_sim
