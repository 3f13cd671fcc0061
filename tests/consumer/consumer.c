/* A plain C11 program built against the installed library: draws one sprite
 * from a hand-made bank into a small RGB565 buffer and checks every pixel;
 * given a bank file, also reads it whole (at an odd address: banks need no
 * alignment), checks it and draws its sprite 0. */
#include <sprbank.h>
#include <stdio.h>
#include <stdlib.h>

/* Reads the bank file, checks it and draws sprite 0 in mode 0 (converting a
 * 4-byte palette first); 0 when something was drawn. */
static int drawFile(const char *path) {
    FILE *f = fopen(path, "rb");
    if (!f) {
        perror(path);
        return 1;
    }
    unsigned char *block = NULL;
    size_t size = 0, got;
    unsigned char chunk[4096];
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) {
        unsigned char *grown = realloc(block, 1 + size + got);
        if (!grown) break;
        block = grown;
        for (size_t i = 0; i < got; ++i) block[1 + size + i] = chunk[i];
        size += got;
    }
    fclose(f);
    if (!block) return 1;
    unsigned char *bank = block + 1;
    SprCheck check;
    int failures = 0;
    if (SprBank_Validate(bank, size, &check) != SPR_CHECK_OK) {
        fprintf(stderr, "%s: bad bank at byte %llu: %s\n", path, (unsigned long long)check.offset, check.message);
        failures = 1;
    } else {
        const SprDisplayConfig config = {0, 11, 3, 5, 2, 0, 3};
        static uint16_t pixels[64 * 64];
        const SprSurface surface = {pixels, 64, 0, 64, 0, 64};
        SprDll_Init("PentiumII", &config, NULL);
        if ((bank[0] | bank[1] << 8) & SPR_FLAG_PALETTE32) SPR_CONVPAL16(bank);
        const int32_t result = AFF_SPR(bank, &surface, 0, 0, 0);
        SprDll_Free();
        int drawn = 0;
        for (int i = 0; i < 64 * 64; ++i) drawn += pixels[i] != 0;
        if (result != 1 || drawn == 0) {
            fprintf(stderr, "%s: AFF_SPR returned %d and drew %d pixels\n", path, (int)result, drawn);
            failures = 1;
        } else {
            printf("consumer: %s checked, %d pixels drawn\n", path, drawn);
        }
    }
    free(block);
    return failures;
}

int main(int argc, char **argv) {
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
    return argc > 1 ? drawFile(argv[1]) : 0;
}
