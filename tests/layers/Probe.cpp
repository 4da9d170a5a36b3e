// One include, of the header PROBE_HEADER names, compiled as a library of one layer sees it.
#include PROBE_HEADER
