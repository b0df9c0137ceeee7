// The editor window's sources live here.
