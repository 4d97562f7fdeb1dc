#pragma once
// The town of the address tests, as street text: MAIN ST in four segments
// (the second diagonal, the third numbered downwards, the fourth on the odd
// side), another MAIN ST spelt out in zip 54022, SVEAVÄGEN (0x8E is Ä in
// CP437) with suffixes, and a street without addresses. Line n is segment n.

namespace street_test {

inline constexpr char kAddressTown[] =
    "0 0 100 0 3 MAIN ST | 100 . 198 . 54021\n"
    "100 0 200 50 3 \" | 200 . 298 . 54021\n"
    "200 50 300 50 3 \" | 398 . 300 . 54021\n"
    "300 50 400 50 3 \" | 401 . 499 . 54021\n"
    "0 0 0 -100 5 SVEAV\x8EGEN | 1 A 99 B 11122\n"
    "1000 1000 1000 1100 3 Main Street | 100 . 198 . 54022\n"
    "50 50 60 60 7 ELM ST\n";

}  // namespace street_test
