// The power module's sources live here.
