// The translation unit that builds a precompiled header; it holds nothing.
