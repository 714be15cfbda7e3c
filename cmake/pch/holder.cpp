// The holder of the test programs' precompiled headers (cmake/PrecompiledHeaders.cmake).
int main() {
  return 0;
}
