#include "testkit/demo_content.h"

namespace vantrel::testkit {

Bytes DemoArchive() {
    AfsBuilder deepest;
    deepest.Add("readme.txt", Pattern(300, 3)).Add("empty.bin", {});
    AfsBuilder inner;
    inner.Add("level2_a.bin", Pattern(5000, 9)).AddArchive("deeper.afs", deepest).Add("level2_b.bin", Pattern(100, 4));
    AfsBuilder single;
    single.Add("", {}, 0);  // the single empty slot: its name reads "AFS"
    AfsBuilder root;
    root.Add("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", Pattern(2048, 1))  // 32 characters, no NUL
        .AddArchive("INNER.AFS", inner, 24576)
        .Add("name with spaces.dat", Pattern(777, 7))
        .AddArchive("SINGLE.AFS", single)
        .Add("caf\xE9.bin", Pattern(10, 2));  // a Windows-1252 name
    return root.Build();
}

}  // namespace vantrel::testkit
