/* sprbank: draws run-length-encoded sprites from sprite banks into 16-bit
 * (RGB565 / RGB555) and 4-byte frame buffers held in ordinary memory.
 *
 * The calls below are plain C functions (cdecl on 32-bit Windows). Byte
 * arguments travel in 32-bit slots; only their low byte counts. Results are
 * 32-bit integers. The library keeps no pointer to a bank, surface or output
 * record after a call returns.
 *
 * Which bank formats each call draws in each display mode, what it returns
 * when it draws nothing, when a bank needs SPR_CONVPAL16, and how modes 2
 * and 3 and the two processor names relate: docs/formats.md. A bank file is
 * the bank image itself, read whole; it needs no alignment.
 *
 * Threads: after SprDll_Init has returned, the drawing calls of every family
 * (AFF_SPR, AFF_SPW, AFF_SPRTRS50, AFF_SPRTRS, AFF_SPRALPHA, AFF_SPRECL,
 * AFF_SPROMB, AFF_SPRZOOM, SprDraw, SprDrawMember) may run on several threads
 * at once as long as each writes into its own surface (no two overlapping
 * pixel buffers); so may the collision tests (SprHit too) and the queries
 * that only read (GET_..., SprGetZone). Several threads
 * making the first lightening or shadow call of a 16-bit mode together build
 * its table once, with one allocation. The results are those of the same
 * calls made one after another. These must not overlap any call:
 *   - SprDll_Init and SprDll_Free, which rewrite the configuration and tables;
 * and these must not overlap a call that reads the bank they change:
 *   - the palette operations (SPR_CONVPAL16, SPR_CONVPAL32, SPR_REPAL,
 *     SPR_OMBREPAL, SPR_RESTOPAL), MOD_SPROFF and CONV_SPR32_64.
 */
#ifndef SPRBANK_H
#define SPRBANK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && !defined(SPRBANK_STATIC)
#  if defined(SPRBANK_BUILDING)
#    define SPRBANK_API __declspec(dllexport)
#  else
#    define SPRBANK_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) && defined(SPRBANK_BUILDING)
#  define SPRBANK_API __attribute__((visibility("default")))
#else
#  define SPRBANK_API
#endif

#if defined(_WIN32) && !defined(_WIN64)
#  define SPRBANK_CALL __cdecl
#else
#  define SPRBANK_CALL
#endif

#ifdef __cplusplus
#  define SPRBANK_NOEXCEPT noexcept
extern "C" {
#else
#  define SPRBANK_NOEXCEPT
#endif

/* ---- Bank flags (the 32-bit word at offset 0 of a bank) ---------------- */
#define SPR_FLAG_SPW            0x0001u /* two-level index: groups of members */
#define SPR_FLAG_PALETTE_LOWEST 0x0002u /* palette kind with no worker */
#define SPR_FLAG_PALETTE16      0x0004u /* 256 entries of 2 bytes */
#define SPR_FLAG_PALETTE32      0x0008u /* 256 entries of 4 bytes (B, G, R, 4th) */
#define SPR_FLAG_ALPHA_RUNS     0x0010u /* lines carry blend and shade runs */
#define SPR_FLAG_RLE            0x0020u /* lines are run-length encoded */
#define SPR_FLAG_INDEXED        0x0040u /* pixels are 8-bit palette indices */
#define SPR_FLAG_COLOR16        0x0080u /* pixels are 16-bit colours */
#define SPR_FLAG_COLOR32        0x0100u /* pixels are 32-bit colours */
#define SPR_FLAG_HALVING_SHADE  0x0200u /* four run kinds, shade runs halve */
#define SPR_FLAG_PAL_CONVERTED  0x0400u /* 4-byte palette converted for 16-bit */
#define SPR_FLAG_STORED_POS     0x0800u /* each slot starts with storedX, storedY */

/* x value asking for the position stored in the bank (banks with 0x0800). */
#define SPR_STORED_POSITION ((int32_t)INT32_MIN)

/* ---- Records that cross the boundary ------------------------------------ */

/* Display configuration: mode 0 = RGB565, 1 = RGB555, 2 and 3 = 4-byte pixels
 * (blue, green, red, fourth byte); then the 16-bit channel layout. */
typedef struct SprDisplayConfig {
    uint8_t mode, redShift, redLoss, greenShift, greenLoss, blueShift, blueLoss;
} SprDisplayConfig;

/* Host allocator for the two 96 KiB lightening and shadow tables: called
 * with 0x18000 at most once per table (from whichever thread first needs
 * it), it returns a block aligned for 32-bit values, or null. The library
 * never releases such a block. */
typedef void *(SPRBANK_CALL *AllocFn)(uint32_t byteCount);

/* Destination: pitch counts pixels; clipBottom and clipRight are exclusive. */
typedef struct SprSurface {
    void *pixels;
    uint32_t pitch;
    int32_t clipTop, clipBottom, clipLeft, clipRight;
} SprSurface;

typedef struct SprSize   { uint32_t width, height; } SprSize;
typedef struct SprOffset { int32_t hotX, hotY; } SprOffset;
typedef struct SprZone   { int32_t left, top, width, height; } SprZone;
typedef struct SprPoint  { int32_t x, y; } SprPoint;

#ifdef __cplusplus
static_assert(sizeof(SprDisplayConfig) == 7, "SprDisplayConfig is 7 bytes");
static_assert(sizeof(void *) != 4 || sizeof(SprSurface) == 24, "SprSurface is 24 bytes on 32-bit targets");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(SprDisplayConfig) == 7, "SprDisplayConfig is 7 bytes");
_Static_assert(sizeof(void *) != 4 || sizeof(SprSurface) == 24, "SprSurface is 24 bytes on 32-bit targets");
#endif

/* ---- Lifecycle ----------------------------------------------------------- */

#define SPR_INIT_OK      0 /* SprDll_Init: configuration stored, tables built */
#define SPR_INIT_REFUSED 1 /* SprDll_Init: processor name (or argument) refused */

/* Stores the configuration and builds the blend tables. processor must be
 * "PentiumII" or "PentiumPro". Returns SPR_INIT_OK; SPR_INIT_REFUSED for any
 * other name, a null argument or a mode above 3, leaving the earlier state
 * untouched. alloc may be null (the C heap is used then). */
SPRBANK_API int32_t SPRBANK_CALL SprDll_Init(const char *processor, const SprDisplayConfig *config, AllocFn alloc) SPRBANK_NOEXCEPT;

/* Releases the lightening and shadow tables taken from the C heap and
 * forgets both (host blocks included): the next lightening or shadow call in
 * a 16-bit mode allocates and builds its table again. */
SPRBANK_API void SPRBANK_CALL SprDll_Free(void) SPRBANK_NOEXCEPT;

/* The run kernels that draw: "avx512", "avx2", "sse2", "neon", "simd128" or "scalar",
 * the rows SprDll_Init chooses for this processor (the same before the first
 * call as after it). A static string. */
SPRBANK_API const char *SPRBANK_CALL SprDll_Kernels(void) SPRBANK_NOEXCEPT;

/* ---- Results of the drawing and collision calls ---------------------------- */

/* The drawing and collision calls below answer with these values (each
 * call's comment says when) or with the sprite number itself (the group for
 * AFF_SPW and SPW_COLLISION): always when it is not below the bank's count,
 * and in some families for an SPW bank or an empty slot. So number 1 out of
 * range answers as SPR_RESULT_DONE (or SPR_RESULT_HIT) does: a host that must
 * tell them apart compares the number with GET_NBSPR first. */
#define SPR_RESULT_DONE       1 /* drawn, also when nothing is visible; most families: the slot is empty */
#define SPR_RESULT_NOT_SERVED 0 /* the call does not draw this bank (kind or format); AFF_SPW: empty member */
#define SPR_RESULT_NO_TABLE   7 /* AFF_SPRECL, AFF_SPROMB: the lightening or shadow table could not be allocated */
/* The collision tests: */
#define SPR_RESULT_HIT        1 /* the point lies on a copy or blend pixel */
#define SPR_RESULT_NO_HIT     0 /* it does not, or the test has no worker for the bank */

/* ---- Plain drawing -------------------------------------------------------- */

/* Draws sprite `number` with its hot spot at (x, y). Returns number when it is
 * not below the slot count, SPR_RESULT_DONE for an empty slot or a drawn
 * sprite (also when nothing is visible or no worker exists),
 * SPR_RESULT_NOT_SERVED for an SPW bank. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPR(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) SPRBANK_NOEXCEPT;

/* Draws member `member` of group `group` of an SPW bank at (0, 0). Returns
 * group when out of range or not an SPW bank, SPR_RESULT_NOT_SERVED for an
 * empty member or no worker, SPR_RESULT_DONE when drawn. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPW(const void *bank, const SprSurface *s, uint32_t group, uint32_t member) SPRBANK_NOEXCEPT;

/* ---- Effect drawing (palette-indexed four-run-kind banks for TRS50/TRS) --- */

/* 50% transparency. Results as AFF_SPR; SPR_RESULT_NOT_SERVED also for a bank
 * it does not serve. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS50(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) SPRBANK_NOEXCEPT;

/* Opacity level 0..31 (31 = opaque; of the 32-bit slot only the low byte
 * counts, and values above 31 read as 31). Results as AFF_SPRTRS50. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPRTRS(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, uint32_t level) SPRBANK_NOEXCEPT;

/* Darkens the surface by the sprite's own alpha, ignoring its colours.
 * number for out of range or an SPW bank, SPR_RESULT_DONE for empty or drawn,
 * SPR_RESULT_NOT_SERVED when the bank carries no alpha or has no pixel format
 * the mode draws. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPRALPHA(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number) SPRBANK_NOEXCEPT;

/* Lightens the surface under the sprite by red, green, blue (0..31, low byte
 * of each slot, above 31 read as 31). Results as AFF_SPRALPHA, plus
 * SPR_RESULT_NO_TABLE (before any other test) when the lightening table
 * cannot be allocated in a 16-bit mode; a later call tries again. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPRECL(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, uint32_t red, uint32_t green, uint32_t blue) SPRBANK_NOEXCEPT;

/* Darkens the surface under the sprite by red, green, blue (0..31). Results
 * as AFF_SPRECL. */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPROMB(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, uint32_t red, uint32_t green, uint32_t blue) SPRBANK_NOEXCEPT;

/* ---- Zoomed drawing ------------------------------------------------------- */

/* Draws the sprite scaled to zoomWidth x zoomHeight (1..65535) by nearest
 * sampling. Results as AFF_SPR (SPR_RESULT_DONE also for a size outside
 * 1..65535, which draws nothing). */
SPRBANK_API int32_t SPRBANK_CALL AFF_SPRZOOM(const void *bank, const SprSurface *s, int32_t x, int32_t y, int32_t zoomWidth, int32_t zoomHeight, uint32_t number) SPRBANK_NOEXCEPT;

/* ---- Drawing with options --------------------------------------------------- */

/* SprDraw and its companions draw with any effect, mirrored, at any size.
 * They read a bank as AFF_SPR does (by its format key) and draw every format
 * AFF_SPR draws in the current mode, with every effect (and, with an effect,
 * every format that effect's own call draws too); each run kind is
 * written with the arithmetic of the effect's own family for that depth (the
 * blend and shade runs of effects that darken or lighten included), the
 * colour of a pixel read as AFF_SPR reads it. So at its own size, without
 * mirroring, SprDraw gives the pixels of the effect's own call (AFF_SPRTRS50,
 * AFF_SPRTRS, AFF_SPRALPHA, AFF_SPRECL, AFF_SPROMB) wherever that call draws
 * the bank, and plain drawing at a size gives those of AFF_SPRZOOM wherever
 * it draws the bank. (AFF_SPRALPHA, AFF_SPRECL and AFF_SPROMB test the pixel
 * flags in their own order; on a bank that is not well formed, say one with
 * two pixel formats or 0x0010 without an encoding, SprDraw reads it as those
 * calls do for those effects, and as AFF_SPR does where they refuse it.)
 *
 * Size: the sprite is sampled to width x height pixels as AFF_SPRZOOM
 * samples it (nearest pixel, 16.16 steps, the hot spot scaled with it);
 * clipping never changes which source pixel a target pixel shows.
 * Mirroring is around the (scaled) hot spot: with SPR_MIRROR_X, column i of
 * the (scaled) image lands at x + hotX - i instead of x - hotX + i, so a
 * mirrored character stands on the same point; SPR_MIRROR_Y likewise for the
 * rows. Positions are placed in 64 bits: no sum wraps into the clip
 * rectangle. */
#define SPR_EFFECT_PLAIN 0u
#define SPR_EFFECT_TRS50 1u /* half transparency, as AFF_SPRTRS50 */
#define SPR_EFFECT_TRS   2u /* level: opacity 0..31 as AFF_SPRTRS */
#define SPR_EFFECT_ALPHA 3u /* the sprite's alpha alone, as AFF_SPRALPHA */
#define SPR_EFFECT_ECL   4u /* red, green, blue: 0..31 as AFF_SPRECL */
#define SPR_EFFECT_OMB   5u /* red, green, blue: 0..31 as AFF_SPROMB */
#define SPR_MIRROR_X     1u /* left-right */
#define SPR_MIRROR_Y     2u /* top-bottom */

/* Level and amounts count by their low byte, above 31 read as 31, as the
 * families read them; effects that do not use them ignore them. */
typedef struct SprDrawOptions {
    uint32_t effect;        /* SPR_EFFECT_... */
    uint32_t level;         /* SPR_EFFECT_TRS */
    uint32_t red, green, blue; /* SPR_EFFECT_ECL, SPR_EFFECT_OMB */
    uint32_t mirror;        /* SPR_MIRROR_X | SPR_MIRROR_Y, or 0 */
    uint32_t width, height; /* 0, 0: own size; else the drawn size, 1..65535 each */
} SprDrawOptions;

#ifdef __cplusplus
static_assert(sizeof(SprDrawOptions) == 32, "SprDrawOptions is 32 bytes");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(sizeof(SprDrawOptions) == 32, "SprDrawOptions is 32 bytes");
#endif

/* Results of the four calls below: unlike the fixed families', each value
 * means one thing. The tests are made in this order: the options, the
 * number (or group), the bank's kind and format in the current mode, the
 * slot (or member), the lightening or shadow table; nothing is drawn unless
 * the result is SPR_DRAWN. */
#define SPR_DRAWN         1  /* drawn (also when clipping leaves nothing visible); SprHit: on a solid pixel */
#define SPR_EMPTY         2  /* the slot or member is empty (an SPW group whose slot is 0 too): nothing to draw */
#define SPR_MISS          0  /* SprHit only: not on a solid pixel */
#define SPR_BAD_OPTIONS   -1 /* unknown effect or mirror bits, a size above 65535, or one of width and height 0 */
#define SPR_OUT_OF_RANGE  -2 /* number (group) not below the slot count */
#define SPR_CANNOT_DRAW   -3 /* no worker for this format in this mode; an SPW bank for SprDraw, SprHit and SprGetZone; a bank without flag 0x0001 for SprDrawMember */
#define SPR_NO_TABLE      -4 /* the lightening or shadow table could not be allocated (a later call tries again) */

/* Draws sprite `number` with its hot spot at (x, y) (x = 0x80000000: the
 * stored position, as AFF_SPR). options may be null: plain, own size. */
SPRBANK_API int32_t SPRBANK_CALL SprDraw(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, const SprDrawOptions *options) SPRBANK_NOEXCEPT;

/* Draws member `member` of group `group` of an SPW bank where AFF_SPW draws
 * it (hot spot at 0, 0). */
SPRBANK_API int32_t SPRBANK_CALL SprDrawMember(const void *bank, const SprSurface *s, uint32_t group, uint32_t member, const SprDrawOptions *options) SPRBANK_NOEXCEPT;

/* SPR_DRAWN when the point falls on a copy or blend pixel that SprDraw would
 * show there with these options (size and mirroring count, the effect does
 * not, and no clip rectangle takes part), else SPR_MISS; the failures of
 * SprDraw otherwise. SprHit needs no table: it never returns SPR_NO_TABLE. */
SPRBANK_API int32_t SPRBANK_CALL SprHit(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number, const SprDrawOptions *options) SPRBANK_NOEXCEPT;

/* Writes the clipped rectangle SprDraw would cover (for dirty rectangles)
 * and returns what SprDraw would return, never SPR_NO_TABLE. The zone is all
 * zeros when the result is not SPR_DRAWN or nothing is visible. */
SPRBANK_API int32_t SPRBANK_CALL SprGetZone(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, const SprDrawOptions *options, SprZone *zone) SPRBANK_NOEXCEPT;

/* ---- Collision ------------------------------------------------------------ */

/* SPR_RESULT_HIT when the point falls on a copy or blend pixel of the sprite
 * placed at (x, y), else SPR_RESULT_NO_HIT (also for banks of 32-bit colours);
 * number when out of range, an SPW bank or an empty slot. */
SPRBANK_API int32_t SPRBANK_CALL SPR_COLLISION(const void *bank, const SprPoint *point, int32_t x, int32_t y, uint32_t number) SPRBANK_NOEXCEPT;

/* The same for a member of an SPW bank placed at (0, 0): group when out of
 * range or not an SPW bank; SPR_RESULT_NO_HIT for an empty member and, before
 * any other test, for a bank of flag 0x0200. */
SPRBANK_API int32_t SPRBANK_CALL SPW_COLLISION(const void *bank, const SprPoint *point, uint32_t group, uint32_t member) SPRBANK_NOEXCEPT;

/* ---- Queries -------------------------------------------------------------- */

/* Number of slots (groups for an SPW bank). */
SPRBANK_API uint32_t SPRBANK_CALL GET_NBSPR(const void *bank) SPRBANK_NOEXCEPT;
/* Sprite size; 0, 0 for an out-of-range number or an empty slot. */
SPRBANK_API void SPRBANK_CALL GET_SPRT(const void *bank, uint32_t number, SprSize *size) SPRBANK_NOEXCEPT;
/* Sprite hot spot; offset untouched for an out-of-range number or empty slot. */
SPRBANK_API void SPRBANK_CALL GET_SPROFF(const void *bank, uint32_t number, SprOffset *offset) SPRBANK_NOEXCEPT;
/* Stores the low 16 bits of offsetX, offsetY as the sprite's hot spot. */
SPRBANK_API void SPRBANK_CALL MOD_SPROFF(void *bank, int32_t offsetX, int32_t offsetY, uint32_t number) SPRBANK_NOEXCEPT;
/* Visible rectangle of the sprite drawn at (x, y); width/height 0 if none. */
SPRBANK_API void SPRBANK_CALL GET_SPRZ(const void *bank, const SprSurface *s, int32_t x, int32_t y, uint32_t number, SprZone *zone) SPRBANK_NOEXCEPT;
/* Visible rectangle of an SPW member as AFF_SPW draws it; width and height
 * 0 for a group out of range, an empty member, or a bank without flag 0x0001
 * (whose slots are then read no further). */
SPRBANK_API void SPRBANK_CALL GET_SPWZ(const void *bank, const SprSurface *s, uint32_t group, uint32_t member, SprZone *zone) SPRBANK_NOEXCEPT;

/* ---- Palette operations ---------------------------------------------------- */

/* Converts a 4-byte B, G, R palette to the display's 16-bit layout (working
 * and reference colour per entry) and sets flag 0x0400. */
SPRBANK_API void SPRBANK_CALL SPR_CONVPAL16(void *bank) SPRBANK_NOEXCEPT;
/* Converts a 2-byte palette from 5-5-5 to the display's 16-bit layout. */
SPRBANK_API void SPRBANK_CALL SPR_CONVPAL32(void *bank) SPRBANK_NOEXCEPT;
/* Re-tints the last tintCount entries with red, green, blue, keeping each
 * entry's brightness; source null means the bank's own colours. */
SPRBANK_API void SPRBANK_CALL SPR_REPAL(void *bank, const void *source, uint32_t tintCount, uint32_t red, uint32_t green, uint32_t blue) SPRBANK_NOEXCEPT;
/* Darkens all 256 entries by level 0..31. */
SPRBANK_API void SPRBANK_CALL SPR_OMBREPAL(void *bank, uint32_t level, const void *source) SPRBANK_NOEXCEPT;
/* Copies the palette (0x200 or 0x400 bytes) to save. */
SPRBANK_API void SPRBANK_CALL SPR_SAVPAL(const void *bank, void *save) SPRBANK_NOEXCEPT;
/* Copies save (or, when null, the reference colours) back into the palette. */
SPRBANK_API void SPRBANK_CALL SPR_RESTOPAL(void *bank, const void *save) SPRBANK_NOEXCEPT;

/* ---- Bank conversion ------------------------------------------------------- */

/* Converts every pixel of a bank of 16-bit colours from 5-5-5 to 5-6-5. */
SPRBANK_API void SPRBANK_CALL CONV_SPR32_64(void *bank) SPRBANK_NOEXCEPT;

/* ---- Bank validation ------------------------------------------------------- */

/* The drawing, query, palette and conversion calls trust the bank they are
 * given. SprBank_Validate lets a host check a bank of `size` bytes (a file
 * just read, a modded or truncated download) before it hands it to them.
 *
 * What is checked, in this order; the first problem found is reported:
 *  - flags: no bit above 0x0800; exactly one pixel format (0x0040, 0x0080,
 *    0x0100); a palette-indexed bank has exactly one of 0x0004 and 0x0008, a
 *    bank of colours none of them; flag 0x0002 (a palette kind nothing draws)
 *    is refused; 0x0400 only with 0x0008; the line encoding is 0x0020, 0x0030
 *    or 0x0230 (any other mix of 0x0010, 0x0020 and 0x0200 is refused, since
 *    the families would decode it differently); 0x0800 not with 0x0001;
 *  - the palette area, the count and the slot table lie inside the bank;
 *  - every non-empty slot's stored position (flag 0x0800), record header and
 *    line table lie inside the bank; width and height are at least 1;
 *  - every line: lineOffset[0] is 0 and lineOffset[i + 1] is where line i
 *    ends when decoded; every control byte and run datum (indices,
 *    alpha/index pairs, colours, alpha bytes, level bytes) and, for colour
 *    banks, the controlOffset word and the control stream it points at, lie
 *    inside the bank; the runs cover at most width pixels; every alpha and
 *    level byte is 0..31;
 *  - one-level banks: the bytes the bank-changing calls write (the hot spot
 *    that MOD_SPROFF stores, the pixel streams that CONV_SPR32_64 converts in
 *    a bank of 16-bit colours) are not read as anything else (a control byte,
 *    a line table, the header of another record ...), so those calls leave
 *    the bank valid (neither changes an SPW bank);
 *  - SPW banks (flag 0x0001): every non-empty group slot points at 8 bytes
 *    inside the bank (the queries read a group table as a record). A group
 *    table carries no length, so its members are checked only when the host
 *    gives the number of members of every group (SprBank_ValidateSpw): then
 *    each of those entries lies inside the bank and each non-empty one names
 *    a record checked as above. A group whose slot is 0 has no members.
 *
 * Results: 0 (SPR_CHECK_OK) when the bank is well formed, else one of the
 * SPR_CHECK_* codes below. SprBank_Validate(bank, size, report) is
 * SprBank_ValidateSpw(bank, size, NULL, 0, report): on an SPW bank it checks
 * everything but the group tables and then answers SPR_CHECK_SPW_UNCHECKED.
 * SprBank_ValidateSpw ignores the member counts of a bank without flag
 * 0x0001; for an SPW bank it needs one count per group (groupCount equal to
 * the bank's count).
 *
 * The guarantee. A bank that passes may be given to every call of this
 * library with any position (x = 0x80000000 included), any clip rectangle
 * inside the buffer that pixels and pitch describe (an empty or inverted one
 * included), any zoom size, effect level or amount, any options of the calls
 * with options (any SprDrawOptions: every effect, mirroring and size, refused
 * ones included, or null), any collision or SprHit point, any slot number,
 * and, for AFF_SPW, SprDrawMember, SPW_COLLISION and GET_SPWZ, any group
 * below the count with a member below the count the check was given (any
 * member when the group's slot is 0) or any group at or above the count;
 * AFF_SPW, SprDrawMember, SPW_COLLISION and GET_SPWZ take any group and
 * member of a bank without flag 0x0001.
 * No call then reads outside [bank, bank + size), and drawing writes only
 * pixels inside the clip rectangle. The calls that change the bank write
 * only its palette area and flags word (palette operations), the hot spot
 * fields (MOD_SPROFF) and the pixel streams of a one-level bank of 16-bit
 * colours (CONV_SPR32_64), and the bank passes again afterwards. (Source and
 * save buffers of the palette operations are the host's, of the palette's
 * size.)
 *
 * Sizes. size is at most SPR_CHECK_MAX_SIZE (2^56) bytes and the block
 * [bank, bank + size) lies within the address space (it does not wrap past
 * its end); any other size is refused with SPR_CHECK_BAD_SIZE before a byte
 * of the bank is read (a null bank with a size is SPR_CHECK_NO_BANK first).
 *
 * Cost. The check counts its work in units: one per group-table entry within
 * the member counts; one per byte it reads as structure (the flags word, the
 * count and slot table, the 8-byte header and the line table of every record
 * checked, the controlOffset words, the control bytes, the alpha and level
 * bytes) and, in a one-level bank of 16-bit colours, per pixel-stream byte;
 * and one more per control byte decoded. A record named by several slots or
 * members is checked once. A bank whose records, lines or groups share their
 * bytes so often that this would pass 64 * size + 2^20 units is refused with
 * SPR_CHECK_TOO_MUCH_WORK; time is linear in the units counted, slots and
 * groups, so linear in size. Working memory from the C++ heap: two bits per
 * byte of the bank (size / 4 bytes, rounded up to a multiple of 8), none for
 * an SPW bank checked without member counts; SPR_CHECK_NO_MEMORY when it
 * cannot be had. The bank is only read. report may be null. */

#define SPR_CHECK_MAX_SIZE 0x0100000000000000ull /* 2^56 bytes */

#define SPR_CHECK_OK               0  /* well formed */
#define SPR_CHECK_NO_BANK          1  /* null bank with a non-zero size */
#define SPR_CHECK_TRUNCATED        2  /* bank ends inside flags, palette or count */
#define SPR_CHECK_UNKNOWN_FLAGS    3  /* flag bits above 0x0800 */
#define SPR_CHECK_PIXEL_FORMAT     4  /* not exactly one of 0x0040, 0x0080, 0x0100 */
#define SPR_CHECK_PALETTE_FLAGS    5  /* palette bits do not fit the pixel format */
#define SPR_CHECK_ENCODING         6  /* line encoding bits not 0x0020, 0x0030, 0x0230 */
#define SPR_CHECK_STORED_ON_SPW    7  /* flag 0x0800 on an SPW bank */
#define SPR_CHECK_SLOT_TABLE       8  /* slot table runs past the end */
#define SPR_CHECK_SLOT_OFFSET      9  /* slot or group entry points past the end */
#define SPR_CHECK_RECORD_TRUNCATED 10 /* stored position, header or line table past the end */
#define SPR_CHECK_EMPTY_SPRITE     11 /* width or height 0 */
#define SPR_CHECK_LINE_OFFSET      12 /* lineOffset not where the line really begins */
#define SPR_CHECK_LINE_TRUNCATED   13 /* control bytes or run data past the end */
#define SPR_CHECK_CONTROL_OFFSET   14 /* controlOffset points past the end */
#define SPR_CHECK_PIXEL_STREAM     15 /* pixel stream of a colour bank past the end */
#define SPR_CHECK_RUN_PAST_WIDTH   16 /* runs of a line cover more than width pixels */
#define SPR_CHECK_ALPHA            17 /* alpha byte above 31 */
#define SPR_CHECK_LEVEL            18 /* level byte above 31 */
#define SPR_CHECK_GROUP_TABLE      19 /* SPW group table past the end */
#define SPR_CHECK_GROUP_COUNT      20 /* member counts not given for every group */
#define SPR_CHECK_SPW_UNCHECKED    21 /* SPW bank checked without member counts */
#define SPR_CHECK_SHARED_BYTES     22 /* bytes a call writes are read as structure too */
#define SPR_CHECK_TOO_MUCH_WORK    23 /* parts shared so often the check gave up */
#define SPR_CHECK_NO_MEMORY        24 /* working memory could not be allocated */
#define SPR_CHECK_BAD_SIZE         25 /* size above SPR_CHECK_MAX_SIZE or past the address space */

#define SPR_CHECK_NO_INDEX     0xFFFFFFFFu /* slot, member or line not concerned */
#define SPR_CHECK_MESSAGE_SIZE 128

/* What the check found. offset counts bytes from the start of the bank: the
 * field or byte at fault, or the first byte past the end that a reader would
 * need. slot is the slot (or, in an SPW bank, the group), member the member
 * of the group, line the line of the record; each SPR_CHECK_NO_INDEX when it
 * does not apply. When a record is shared, the lowest slot naming it is
 * reported. message is a short NUL-terminated English sentence. */
typedef struct SprCheck {
    int32_t code;
    uint32_t slot, member, line;
    uint64_t offset;
    char message[SPR_CHECK_MESSAGE_SIZE];
} SprCheck;

SPRBANK_API int32_t SPRBANK_CALL SprBank_Validate(const void *bank, size_t size, SprCheck *report) SPRBANK_NOEXCEPT;

/* As SprBank_Validate, with the number of members of each group of an SPW
 * bank: memberCounts[g] entries of group g's table are checked. */
SPRBANK_API int32_t SPRBANK_CALL SprBank_ValidateSpw(const void *bank, size_t size, const uint32_t *memberCounts,
                                                     uint32_t groupCount, SprCheck *report) SPRBANK_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* SPRBANK_H */
