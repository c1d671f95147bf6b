/* A stand-in for ALSA's simple mixer, loaded with LD_PRELOAD: one stereo "Master" element
 * whose two values (0..65535) live in the file named by VM_STANDIN_MIXER, as "left right".
 * The value outlives the program, so a test can set the system level before a start and
 * read it after any end, SIGKILL included. Without the variable there is no card.
 * VM_STANDIN_DIE_AFTER_WRITE names a trigger file: the first process to write the right
 * channel (the last of a stereo write) while it exists removes it and is killed at once,
 * between its write and whatever it meant to do next. */
#include <alsa/asoundlib.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

struct _snd_mixer {
    int attached;
};
struct _snd_mixer_elem {
    int unused;
};
struct _snd_mixer_selem_id {
    char name[64];
    unsigned index;
};

static struct _snd_mixer_elem master;

static const char* ValueFile(void) {
    const char* path = getenv("VM_STANDIN_MIXER");
    return path && *path ? path : NULL;
}

static int ReadValues(long v[2]) {
    const char* path = ValueFile();
    if (!path) return -1;
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    const int n = fscanf(f, "%ld %ld", &v[0], &v[1]);
    fclose(f);
    return n == 2 ? 0 : -1;
}

/* Replaced in one step, so a reader never sees half a file. */
static int WriteValues(const long v[2]) {
    const char* path = ValueFile();
    if (!path) return -1;
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.%ld.tmp", path, (long)getpid());
    FILE* f = fopen(temp, "w");
    if (!f) return -1;
    fprintf(f, "%ld %ld\n", v[0], v[1]);
    if (fclose(f) != 0) return -1;
    return rename(temp, path) == 0 ? 0 : -1;
}

int snd_mixer_open(snd_mixer_t** mixer, int mode) {
    (void)mode;
    *mixer = calloc(1, sizeof **mixer);
    return *mixer ? 0 : -12;
}

int snd_mixer_attach(snd_mixer_t* mixer, const char* name) {
    long v[2];
    if (!name || strcmp(name, "default") != 0 || ReadValues(v) != 0) return -2;
    mixer->attached = 1;
    return 0;
}

int snd_mixer_selem_register(snd_mixer_t* mixer, struct snd_mixer_selem_regopt* options,
                             snd_mixer_class_t** classp) {
    (void)options;
    if (classp) *classp = NULL;
    return mixer->attached ? 0 : -22;
}

int snd_mixer_load(snd_mixer_t* mixer) {
    return mixer->attached ? 0 : -22;
}

int snd_mixer_close(snd_mixer_t* mixer) {
    free(mixer);
    return 0;
}

int snd_mixer_handle_events(snd_mixer_t* mixer) {
    (void)mixer;
    return 0;
}

int snd_mixer_selem_id_malloc(snd_mixer_selem_id_t** ptr) {
    *ptr = calloc(1, sizeof **ptr);
    return *ptr ? 0 : -12;
}

void snd_mixer_selem_id_free(snd_mixer_selem_id_t* obj) {
    free(obj);
}

void snd_mixer_selem_id_set_index(snd_mixer_selem_id_t* obj, unsigned int val) {
    obj->index = val;
}

void snd_mixer_selem_id_set_name(snd_mixer_selem_id_t* obj, const char* val) {
    snprintf(obj->name, sizeof obj->name, "%s", val ? val : "");
}

snd_mixer_elem_t* snd_mixer_find_selem(snd_mixer_t* mixer, const snd_mixer_selem_id_t* id) {
    if (!mixer->attached || id->index != 0 || strcmp(id->name, "Master") != 0) return NULL;
    return &master;
}

int snd_mixer_selem_has_playback_volume(snd_mixer_elem_t* elem) {
    return elem == &master;
}

int snd_mixer_selem_is_playback_mono(snd_mixer_elem_t* elem) {
    (void)elem;
    return 0;
}

int snd_mixer_selem_has_playback_channel(snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t c) {
    return elem == &master && (c == SND_MIXER_SCHN_FRONT_LEFT || c == SND_MIXER_SCHN_FRONT_RIGHT);
}

int snd_mixer_selem_get_playback_volume_range(snd_mixer_elem_t* elem, long* min, long* max) {
    (void)elem;
    *min = 0;
    *max = 65535;
    return 0;
}

int snd_mixer_selem_get_playback_volume(snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t c,
                                        long* value) {
    long v[2];
    if (elem != &master || ReadValues(v) != 0) return -5;
    if (c == SND_MIXER_SCHN_FRONT_LEFT)
        *value = v[0];
    else if (c == SND_MIXER_SCHN_FRONT_RIGHT)
        *value = v[1];
    else
        return -22;
    return 0;
}

int snd_mixer_selem_set_playback_volume(snd_mixer_elem_t* elem, snd_mixer_selem_channel_id_t c,
                                        long value) {
    long v[2];
    if (elem != &master || ReadValues(v) != 0) return -5;
    if (value < 0) value = 0;
    if (value > 65535) value = 65535;
    if (c == SND_MIXER_SCHN_FRONT_LEFT)
        v[0] = value;
    else if (c == SND_MIXER_SCHN_FRONT_RIGHT)
        v[1] = value;
    else
        return -22;
    if (WriteValues(v) != 0) return -5;
    const char* trigger = getenv("VM_STANDIN_DIE_AFTER_WRITE");
    if (c == SND_MIXER_SCHN_FRONT_RIGHT && trigger && *trigger && unlink(trigger) == 0)
        raise(SIGKILL);
    return 0;
}
