// Start-up and the document windows live here.
