// The export module's sources live here.
