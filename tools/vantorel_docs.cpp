// Build-time generator of the documents made from the program's syntax help:
//
//   vantorel_docs man TEMPLATE OUTPUT        the vantorel(1) manual page
//   vantorel_docs syntax-topic INPUT OUTPUT  the Syntax help topic with the text filled in
//   vantorel_docs syntax                     the syntax help itself, on standard output
//
// Ends with 1 and a message on standard error when a file cannot be read or written.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "reports/command_line.h"
#include "reports/help_documents.h"

namespace {

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

int Usage() {
  std::cerr << "usage: vantorel_docs man TEMPLATE OUTPUT | syntax-topic INPUT OUTPUT | syntax\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantorel;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "syntax" && argc == 2) {
    std::cout << SyntaxHelpText();
    return std::cout ? 0 : 1;
  }
  if ((command != "man" && command != "syntax-topic") || argc != 4) return Usage();
  const std::optional<std::string> input = ReadFile(argv[2]);
  if (!input) {
    std::cerr << "vantorel_docs: cannot read " << argv[2] << "\n";
    return 1;
  }
  const std::string output = command == "man"
                                 ? ManPageFromTemplate(*input, VANTOREL_VERSION, SyntaxHelpText())
                                 : SyntaxTopicWithText(*input, SyntaxHelpText());
  if (!WriteFile(argv[3], output)) {
    std::cerr << "vantorel_docs: cannot write " << argv[3] << "\n";
    return 1;
  }
  return 0;
}
