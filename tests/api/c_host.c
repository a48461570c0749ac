/*
 * A small graphics host written in C: it loads the driver through
 * <psdrv/psdrv.h>, prints a two-page document to HOST.PS in the current
 * directory and unloads. Its calls use every part of a call that a
 * recording must keep: a string, points, handles, counts beyond what the
 * driver reads, escapes and primitives by sub-function, opcodes without a
 * handler.
 *
 *     c_host [DRIVER_DIR]      (without it, the installed driver files)
 */
#include <psdrv/psdrv.h>
#include <stdio.h>
#include <string.h>

static int16_t control[PSDRV_CONTROL_WORDS];
static int16_t int_in[200];
static int16_t pts_in[2 * 3000];
static int16_t int_out[PSDRV_INT_OUT_WORDS];
static int16_t pts_out[2 * PSDRV_PTS_OUT_POINTS];
static int16_t handle;

/* One call with the first `words` of int_in and `points` of pts_in. */
static int16_t call(int16_t opcode, int16_t sub, int words, int points) {
  control[0] = opcode;
  control[1] = (int16_t)points;
  control[3] = (int16_t)words;
  control[5] = sub;
  control[6] = handle;
  return psdrv_call(control, int_in, pts_in, int_out, pts_out);
}

static int points3(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  pts_in[0] = x0;
  pts_in[1] = y0;
  pts_in[2] = x1;
  pts_in[3] = y1;
  pts_in[4] = x2;
  pts_in[5] = y2;
  return 3;
}

static int text_words(const char *text) {
  int n = 0;
  for (; text[n] != '\0'; ++n) int_in[n] = (unsigned char)text[n];
  return n;
}

int main(int argc, char **argv) {
  static const char kName[] = "HOST.PS";
  int i;

  if (psdrv_load(argc > 1 ? argv[1] : NULL) != 0) return 1;

  /* Open workstation: defaults 1, letter page, a DOS file named from word 12. */
  for (i = 0; i < 11; ++i) int_in[i] = 1;
  int_in[9] = 2;
  int_in[10] = 0;
  int_in[11] = 0x0000;
  for (i = 0; kName[i] != '\0'; ++i) int_in[12 + i] = kName[i];
  int_in[12 + i] = 0;
  handle = 1;
  if (call(1, 0, 13 + i, 0) != 1) return 2;
  handle = control[6];

  int_in[0] = 2;
  call(17, 0, 1, 0); /* line colour red */
  call(6, 0, 0, points3(300, 300, 1275, 900, 2250, 300));

  /* A polyline of 3000 points, of which the driver takes 2048. */
  for (i = 0; i < 3000; ++i) {
    pts_in[2 * i] = (int16_t)(200 + i % 2000);
    pts_in[2 * i + 1] = (int16_t)(1500 + (i % 7) * 40);
  }
  call(6, 0, 0, 3000);

  /* A line type with 200 words, of which the driver takes 128. */
  memset(int_in, 0, sizeof int_in);
  int_in[0] = 3;
  call(15, 0, 200, 0);

  int_in[0] = 4;
  call(25, 0, 1, 0); /* fill colour */
  {
    const int16_t open_handle = handle;
    handle = 7; /* a handle other than the open one */
    int_in[0] = 5;
    call(25, 0, 1, 0);
    handle = open_handle;
  }

  call(11, 4, 0, points3(1275, 2400, 1575, 2400, 0, 0) - 1); /* circle */
  call(9, 0, 0, points3(400, 2800, 900, 2800, 650, 3100)); /* fill area */
  call(8, 0, text_words("Hello, \"world\" #1"), points3(300, 3000, 0, 0, 0, 0) - 2);
  call(5, 9999, 0, 0); /* an escape without a handler */
  call(10, 0, 0, 0);   /* an opcode without a handler */
  call(140, 0, 0, 0);  /* an opcode outside both tables */

  call(4, 0, 0, 0);  /* update workstation */
  call(5, 20, 0, 0); /* form advance */
  call(6, 0, 0, points3(300, 300, 2250, 3000, 300, 3000));
  call(4, 0, 0, 0);
  call(2, 0, 0, 0); /* close workstation */

  if (psdrv_output_failed() != 0) return 3;
  psdrv_unload();
  printf("c_host: document written to %s\n", kName);
  return 0;
}
