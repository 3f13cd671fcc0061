/* A plain C11 program built against the installed library: draws one sprite
 * from a hand-made bank into a small RGB565 buffer and checks every pixel. */
#include <sprbank.h>
#include <stdio.h>

int main(void) {
    /* Flags 0x00A0 (16-bit colours, run-length lines), one 2x1 sprite with its
     * hot spot at (1, 0): a red and a green pixel, one copy run. */
    static const uint8_t bank[] = {
        0xA0, 0x00, 0x00, 0x00, /* flags                         */
        0x01, 0x00, 0x00, 0x00, /* count 1                       */
        0x04, 0x00, 0x00, 0x00, /* slot 0, 4 bytes past slots    */
        0x02, 0x00, 0x01, 0x00, /* width 2, height 1             */
        0x01, 0x00, 0x00, 0x00, /* hotX 1, hotY 0                */
        0x00, 0x00, 0x00, 0x00, /* lineOffset[0]                 */
        0x08, 0x00, 0x00, 0x00, /* controlOffset 8               */
        0x00, 0xF8, 0xE0, 0x07, /* red, green                    */
        0x06, 0x00,             /* copy 2 at line start, end     */
    };
    uint16_t pixels[4 * 4] = {0};
    const SprDisplayConfig config = {0, 11, 3, 5, 2, 0, 3};
    if (SprDll_Init("PentiumII", &config, NULL) != SPR_INIT_OK) {
        fprintf(stderr, "SprDll_Init refused the configuration\n");
        return 1;
    }
    const SprSurface surface = {pixels, 4, 0, 4, 0, 4};
    const int32_t result = AFF_SPR(bank, &surface, 2, 1, 0);
    SprDll_Free();

    int failures = result != SPR_RESULT_DONE;
    if (failures) fprintf(stderr, "AFF_SPR returned %d, expected %d\n", (int)result, SPR_RESULT_DONE);
    for (int i = 0; i < 16; ++i) {
        const unsigned expected = i == 5 ? 0xF800u : i == 6 ? 0x07E0u : 0u;
        if (pixels[i] != expected) {
            fprintf(stderr, "pixel (%d, %d) is %04x, expected %04x\n", i % 4, i / 4, (unsigned)pixels[i], expected);
            ++failures;
        }
    }
    if (failures) return 1;
    puts("consumer: sprite drawn as expected");
    return 0;
}
