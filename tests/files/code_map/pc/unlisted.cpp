// A file nobody put on the map.
