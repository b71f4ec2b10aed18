// Replaced by the markup builder.
