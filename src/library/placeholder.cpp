// The device library lives here.
