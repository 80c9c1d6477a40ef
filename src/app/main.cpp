#include <cstdio>

int main() {
  std::printf("vantorel %s\n", VANTOREL_VERSION);
  return 0;
}
