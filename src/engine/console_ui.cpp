/*
 * Writes messages, questions and a one-line progress display to the streams given at construction,
 * and turns typed lines into answers. A message or question first ends any progress line on
 * screen, so the two never share a line. Progress texts are stored as they arrive and drawn
 * together when the elapsed time comes in. Without an interactive input no answer is read, and
 * each question returns a fixed result.
 */
#include "engine/console_ui.h"

#include <unistd.h>

#include <cctype>
#include <iostream>

namespace vantorel {

// Turns both "\r" and "\r\n" into one "\n", so "a\r\nb\rc" gives "a\nb\nc"; a "\n" standing alone
// passes unchanged.
std::string HostLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Input and error output are tested separately: with piped input and a terminal for errors,
// progress is drawn but no question waits.
ConsoleUi ConsoleUi::ForTerminal() {
  return ConsoleUi(std::cin, std::cerr, std::cerr, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
}

namespace {

const char* BoxPrefix(BoxType type) {
  switch (type) {
    case BoxType::Warning: return "Warning: ";
    case BoxType::Error: return "Error: ";
    default: return "";
  }
}

// line must not be empty. The cast to unsigned char is needed because tolower is undefined for
// negative char values other than EOF.
char FirstLetter(const std::string& line) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
}

}  // namespace

void ConsoleUi::EndProgressLine() {
  if (!lineShown_) return;
  progress_ << '\n';
  lineShown_ = false;
}

// The flush makes the prompt visible before the read blocks, as it ends without a line break. A
// last line lacking its line break still counts as an answer.
bool ConsoleUi::ReadAnswer(const char* prompt, std::string& line) {
  messages_ << prompt << std::flush;
  return static_cast<bool>(std::getline(answers_, line));
}

Answer ConsoleUi::MessageBox(BoxType type, const std::string& text, Buttons buttons) {
  EndProgressLine();
  messages_ << "vantorel: " << BoxPrefix(type) << HostLineBreaks(text) << '\n';
  std::string line;
  switch (buttons) {
    case Buttons::Ok:
      // A confirmation with only an OK button is the pause prompt: on a terminal it waits
      // for the user (any answer, or the end of the input, goes on).
      if (interactive_ && type == BoxType::Confirmation) ReadAnswer("[O]k? ", line);
      return Answer::Ok;
    case Buttons::OkCancel:
      // OK is the default: an empty answer takes it. Anything but "o" cancels.
      if (!interactive_ || !ReadAnswer("[O]k / [c]ancel? ", line)) return Answer::Cancel;
      return line.empty() || FirstLetter(line) == 'o' ? Answer::Ok : Answer::Cancel;
    // Unlike OK / Cancel, an empty answer here refuses: only a line starting with "y" or "Y"
    // agrees.
    case Buttons::YesNo:
      if (!interactive_ || !ReadAnswer("[y]es / [n]o? ", line)) return Answer::No;
      return !line.empty() && FirstLetter(line) == 'y' ? Answer::Yes : Answer::No;
    case Buttons::YesCancel:
      if (!interactive_ || !ReadAnswer("[y]es / [c]ancel? ", line)) return Answer::Cancel;
      return !line.empty() && FirstLetter(line) == 'y' ? Answer::Yes : Answer::Cancel;
  }
  return Answer::Cancel;
}

FileErrorAnswer ConsoleUi::Ask(const std::string& message, const std::string& file, const std::string&,
                               bool showReplaceAll) {
  EndProgressLine();
  messages_ << "vantorel: " << HostLineBreaks(message) << '\n' << "  " << file << '\n';
  // Unattended, only this file is passed over and the run goes on.
  if (!interactive_) return FileErrorAnswer::Skip;
  const char* prompt = showReplaceAll ? "[r]etry / replace a[l]l / [s]kip / skip [a]ll / a[b]ort? "
                                      : "[r]etry / [s]kip / skip [a]ll / a[b]ort? ";
  // An answer that names no button asks again; the end of the input aborts.
  std::string line;
  while (ReadAnswer(prompt, line)) {
    if (line.empty()) continue;
    switch (FirstLetter(line)) {
      case 'r': return FileErrorAnswer::Retry;
      case 'l':
        // Accepted only when the prompt offered it; otherwise "l" counts as an unknown letter and
        // the question is repeated.
        if (showReplaceAll) return FileErrorAnswer::ReplaceAll;
        break;
      case 's': return FileErrorAnswer::Skip;
      case 'a': return FileErrorAnswer::SkipAll;
      case 'b': return FileErrorAnswer::Abort;
      default: break;
    }
  }
  return FileErrorAnswer::Abort;
}

void ConsoleUi::SetProgressText(ProgressText which, const std::string& text) {
  // Nothing is stored either, so lineShown_ stays false and messages start without an extra line
  // break.
  if (!showProgress_) return;
  switch (which) {
    case ProgressText::StatusLabel: status_ = text; break;
    case ProgressText::LNbFiles: files_ = text; break;
    case ProgressText::LKbRead: kbytes_ = text; break;
    case ProgressText::LElapsed:
      elapsed_ = text;
      DrawProgressLine();  // the last text of each refresh
      break;
    case ProgressText::NewLabel:
    case ProgressText::OldLabel: current_ = text; break;
    default: break;
  }
}

void ConsoleUi::ShowProgressDialog(DialogShow show) {
  if (show == DialogShow::Hidden) EndProgressLine();
}

// "\r" goes back to the line start and "\033[K" clears the rest, so a shorter text leaves no
// remains of a longer one. The cut at 100 bytes limits wrapping, since "\r" returns only to the
// start of the last screen row.
void ConsoleUi::DrawProgressLine() {
  std::string line = status_ + " " + files_ + " files, " + kbytes_ + " KB, " + elapsed_;
  if (line.size() > 100) line.resize(100);
  progress_ << "\r\033[K" << line << std::flush;
  lineShown_ = true;
}

}  // namespace vantorel
