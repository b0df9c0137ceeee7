// The cabling module's sources live here.
