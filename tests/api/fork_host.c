/*
 * A host written in C that forks while its document is open, as a program
 * does to start another: the child fails to start the program and calls
 * exit(), which runs the exit-time handlers of every library it holds. The
 * parent then finishes its document. Only the parent may deliver it.
 *
 *     fork_host DRIVER_DIR PORT_TYPE    (0: FORK.PS, 3: the interpreter's PSDRV.PDF)
 */
#include <psdrv/psdrv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int16_t control[PSDRV_CONTROL_WORDS];
static int16_t int_in[PSDRV_INT_IN_MAX];
static int16_t pts_in[2 * 4];
static int16_t int_out[PSDRV_INT_OUT_WORDS];
static int16_t pts_out[2 * PSDRV_PTS_OUT_POINTS];

static int16_t call(int16_t opcode, int16_t sub, int words, int points) {
  control[0] = opcode;
  control[1] = (int16_t)points;
  control[3] = (int16_t)words;
  control[5] = sub;
  return psdrv_call(control, int_in, pts_in, int_out, pts_out);
}

/* A line across the page, shown with the page. */
static void line(int16_t y) {
  pts_in[0] = 300;
  pts_in[1] = y;
  pts_in[2] = 2250;
  pts_in[3] = y;
  call(6, 0, 0, 2);
  call(4, 0, 0, 0);
}

int main(int argc, char **argv) {
  static const char kName[] = "FORK.PS";
  int i, status = 0;
  pid_t child;

  if (argc != 3 || psdrv_load(argv[1]) != 0) return 1;
  for (i = 0; i < 11; ++i) int_in[i] = 1;
  int_in[9] = 2;
  int_in[10] = 0;
  int_in[11] = (int16_t)atoi(argv[2]);
  for (i = 0; kName[i] != '\0'; ++i) int_in[12 + i] = kName[i];
  int_in[12 + i] = 0;
  control[6] = 1;
  if (call(1, 0, 13 + i, 0) != 1) return 2;

  line(600);
  /* More than the output buffer holds, so that bytes wait in it and some
     have already reached the device when the process forks. */
  for (i = 0; i < 100; ++i) line((int16_t)(700 + 20 * i));

  fflush(NULL);
  child = fork();
  if (child < 0) return 3;
  if (child == 0) {
    /* The child's calls are refused: the driver is its parent's. */
    line(1000);
    execl("/nonexistent/program", "program", (char *)NULL);
    exit(127);
  }
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 127) {
    return 4;
  }

  line(3000);
  call(5, 20, 0, 0); /* form advance */
  call(2, 0, 0, 0);  /* close workstation */
  if (psdrv_output_failed() != 0) return 5;
  psdrv_unload();
  printf("fork_host: done\n");
  return 0;
}
