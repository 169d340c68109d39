// The sun's shadow map: depth only.
void main() {}
