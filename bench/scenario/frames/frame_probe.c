// Counts the frames of the real program: preloaded, it counts the message-loop passes that
// find no event left (one a frame) and the presents, and writes "seconds passes presents" each
// second to the file FRAMELOG names. Build: gcc -shared -fPIC -O2 -o frame_probe.so frame_probe.c -ldl
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static long polls, swaps;
static double start, last;
static FILE* out;
static double now(void){struct timespec t; clock_gettime(CLOCK_MONOTONIC,&t); return t.tv_sec+t.tv_nsec/1e9;}
static void report(void){
  double t=now();
  if(!out){const char* p=getenv("FRAMELOG"); out=fopen(p?p:"/dev/stderr","w"); start=last=t;}
  if(t-last>=1.0){fprintf(out,"%.2f %ld %ld\n",t-start,polls,swaps); fflush(out); last=t;}
}
int SDL_PollEvent(void* e){static int(*real)(void*); if(!real) real=(int(*)(void*))dlsym(RTLD_NEXT,"SDL_PollEvent"); int r=real(e); if(!r){polls++; report();} return r;}
void SDL_GL_SwapWindow(void* w){static void(*real)(void*); if(!real) real=(void(*)(void*))dlsym(RTLD_NEXT,"SDL_GL_SwapWindow"); real(w); swaps++; report();}
