// A small library the shared-library tests load.
extern "C" {
__attribute__((visibility("default"))) int TestLibrary_Add(int a, int b) { return a + b; }
__attribute__((visibility("default"))) int TestLibrary_Value = 1234;
}
