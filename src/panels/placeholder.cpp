// The side panels live here.
