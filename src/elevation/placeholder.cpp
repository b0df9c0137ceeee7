// The elevation module's sources live here.
