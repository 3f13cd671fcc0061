/* Draws one hand-made sprite into a small RGB565 buffer and prints a checksum. */
#include <sprbank.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    /* A bank of 16-bit colours (flags 0x00A0) with one 2x1 sprite: one stream
     * line of controlOffset, two colours, then the control bytes. */
    static const uint8_t bank[] = {
        0xA0, 0x00, 0x00, 0x00,             /* flags: 16-bit colours, RLE   */
        0x01, 0x00, 0x00, 0x00,             /* count 1                      */
        0x04, 0x00, 0x00, 0x00,             /* slot 0 at 4 bytes past slots */
        0x02, 0x00, 0x01, 0x00,             /* width 2, height 1            */
        0x00, 0x00, 0x00, 0x00,             /* hotX 0, hotY 0               */
        0x00, 0x00, 0x00, 0x00,             /* lineOffset[0] = 0            */
        0x08, 0x00, 0x00, 0x00,             /* controlOffset 8              */
        0x00, 0xF8, 0xE0, 0x07,             /* red, green                   */
        0x06, 0x00,                         /* copy 2 at line start, end    */
    };
    uint16_t pixels[4 * 4];
    memset(pixels, 0, sizeof pixels);
    SprDisplayConfig cfg = {0, 11, 3, 5, 2, 0, 3};
    if (SprDll_Init("PentiumII", &cfg, NULL) != SPR_INIT_OK) return 1;
    SprSurface s = {pixels, 4, 0, 4, 0, 4};
    int32_t r = AFF_SPR(bank, &s, 1, 1, 0);
    uint32_t sum = 0;
    for (int i = 0; i < 16; ++i) sum = sum * 31u + pixels[i];
    printf("AFF_SPR returned %d, checksum %08x\n", (int)r, (unsigned)sum);
    SprDll_Free();
    return 0;
}
