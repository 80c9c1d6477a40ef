#include "engine/console_ui.h"

#include <unistd.h>

#include <iostream>

namespace vantorel {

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

ConsoleUi ConsoleUi::ForTerminal() {
  return ConsoleUi(isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
}

namespace {

const char* BoxPrefix(BoxType type) {
  switch (type) {
    case BoxType::Warning: return "Warning: ";
    case BoxType::Error: return "Error: ";
    default: return "";
  }
}

// Reads one answer line from the terminal; true for a first letter in yes.
bool AskYes(const char* prompt, const char* yes) {
  std::cerr << prompt << std::flush;
  std::string line;
  if (!std::getline(std::cin, line) || line.empty()) return false;
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
  return std::string(yes).find(c) != std::string::npos;
}

}  // namespace

Answer ConsoleUi::MessageBox(BoxType type, const std::string& text, Buttons buttons) {
  if (lineShown_) {
    std::cerr << '\n';
    lineShown_ = false;
  }
  std::cerr << "vantorel: " << BoxPrefix(type) << HostLineBreaks(text) << '\n';
  switch (buttons) {
    case Buttons::Ok: return Answer::Ok;
    case Buttons::OkCancel:
      // An unattended run goes on (the pause prompt); on a terminal the user decides.
      if (!interactive_) return Answer::Ok;
      return AskYes("[O]k / [c]ancel? ", "o\n") ? Answer::Ok : Answer::Cancel;
    case Buttons::YesNo:
      if (!interactive_) return Answer::No;
      return AskYes("[y]es / [n]o? ", "y") ? Answer::Yes : Answer::No;
    case Buttons::YesCancel:
      if (!interactive_) return Answer::Cancel;
      return AskYes("[y]es / [c]ancel? ", "y") ? Answer::Yes : Answer::Cancel;
  }
  return Answer::Cancel;
}

FileErrorAnswer ConsoleUi::Ask(const std::string& message, const std::string& file, const std::string&,
                               bool showReplaceAll) {
  if (lineShown_) {
    std::cerr << '\n';
    lineShown_ = false;
  }
  std::cerr << "vantorel: " << HostLineBreaks(message) << '\n' << "  " << file << '\n';
  if (!interactive_) return FileErrorAnswer::Skip;
  std::cerr << (showReplaceAll ? "[r]etry / replace a[l]l / [s]kip / skip [a]ll / a[b]ort? "
                               : "[r]etry / [s]kip / skip [a]ll / a[b]ort? ")
            << std::flush;
  std::string line;
  if (!std::getline(std::cin, line) || line.empty()) return FileErrorAnswer::Abort;
  switch (std::tolower(static_cast<unsigned char>(line[0]))) {
    case 'r': return FileErrorAnswer::Retry;
    case 'l': return showReplaceAll ? FileErrorAnswer::ReplaceAll : FileErrorAnswer::Retry;
    case 's': return FileErrorAnswer::Skip;
    case 'a': return FileErrorAnswer::SkipAll;
    case 'b': return FileErrorAnswer::Abort;
    default: return FileErrorAnswer::Retry;
  }
}

void ConsoleUi::SetProgressText(ProgressText which, const std::string& text) {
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
  if (show == DialogShow::Hidden && lineShown_) {
    std::cerr << '\n';
    lineShown_ = false;
  }
}

void ConsoleUi::DrawProgressLine() {
  std::string line = status_ + " " + files_ + " files, " + kbytes_ + " KB, " + elapsed_;
  if (line.size() > 100) line.resize(100);
  std::cerr << "\r\033[K" << line << std::flush;
  lineShown_ = true;
}

}  // namespace vantorel
