#include "lib/run_host.hpp"

int main() { tz::run_host(); }
