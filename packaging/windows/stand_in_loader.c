/* Returns 0 without reading or changing any state, so call order never matters. */
int bw_stand_in_loader(void) { return 0; }
