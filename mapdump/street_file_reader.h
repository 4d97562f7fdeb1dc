#pragma once

namespace mapdump {

// The reading phase: the input street file into the tables and the map
// information, then every byte behind its parameter block (the address
// records) into "mapdump.tmp". Ends the run on a file that is not a street
// file of version 1.0 or 2.0 or that cannot be read whole. 1 when the
// address file was made; 0, after its message, when it was not.
int ReadStreetFile();

}  // namespace mapdump
