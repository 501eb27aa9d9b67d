/*
 * Makes file names from free text by decoding it to code points, replacing or trimming them, and
 * encoding the result again within a byte limit. `default_output_name` builds on that;
 * `sibling_path` works on a finished path and changes only its extension.
 */
#include "output_names.h"

#include "text.h"

namespace plotloom::exporter {
namespace {

bool awkward(char32_t c) {
  if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0)) return true;
  if (c == 0xfffd || c == 0x2028 || c == 0x2029) return true;
  return std::u32string_view(U"/\\:*?\"<>|").find(c) != std::u32string_view::npos;
}

bool outer(char32_t c) { return is_space(c) || c == U'.'; }

}  // namespace

std::string safe_file_name(std::string_view text, std::size_t max_bytes) {
  std::u32string name = decode_utf8(text);
  // Spaces are tested first, so a character that is also awkward becomes a space, which can still
  // be trimmed, and not a "_".
  for (char32_t& c : name)
    if (is_space(c))
      c = U' ';
    else if (awkward(c))
      c = U'_';
  std::size_t begin = 0, end = name.size();
  while (begin < end && outer(name[begin])) ++begin;
  while (end > begin && outer(name[end - 1])) --end;
  name = name.substr(begin, end - begin);
  // Done after trimming, which may bring a dash to the front: " -x" becomes "_x".
  if (!name.empty() && name.front() == U'-') name.front() = U'_';
  std::string out;
  for (char32_t c : name) {
    const std::string piece = encode_utf8(std::u32string_view(&c, 1));
    if (out.size() + piece.size() > max_bytes) break;
    out += piece;
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  return out;
}

std::string default_output_name(std::string_view title, std::string_view drama,
                                std::optional<int> episode, std::string_view what,
                                std::string_view extension) {
  std::string name = safe_file_name(title);
  if (name.empty()) name = safe_file_name(drama);
  if (name.empty()) name = "drama";
  // The byte limit covers only the title part; the suffixes come on top.
  if (episode) name += "-ep" + std::to_string(*episode);
  name += '-';
  name += what;
  name += extension;
  return name;
}

std::string sibling_path(const std::string& path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts only inside the last component and not as its first character, so `a.b/cut` and
  // `dir/.cut` are extended, not cut.
  const bool has_extension =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  return (has_extension ? path.substr(0, dot) : path) + std::string(extension);
}

}  // namespace plotloom::exporter
