/* The learner's whole job done with FANN, for the race of whole processes
 * (job_bench.cpp): read a training file in FANN's form, make a net of one
 * hidden layer of logistic units (FANN's sigmoid at steepness 0.5 is
 * 1 / (1 + exp(-x))), train it on-line at the rate 0.2 without momentum for
 * a number of passes, and save it.
 *
 *   fann_job DATA HIDDEN PASSES SAVED
 */
#include <stdio.h>
#include <stdlib.h>

#include <doublefann.h>

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: fann_job DATA HIDDEN PASSES SAVED\n");
        return 2;
    }
    struct fann_train_data* data = fann_read_train_from_file(argv[1]);
    if (data == NULL) {
        return 1;
    }
    const unsigned hidden = (unsigned)strtoul(argv[2], NULL, 10);
    const long passes = strtol(argv[3], NULL, 10);
    struct fann* ann = fann_create_standard(3, fann_num_input_train_data(data), hidden, fann_num_output_train_data(data));
    fann_set_activation_function_hidden(ann, FANN_SIGMOID);
    fann_set_activation_function_output(ann, FANN_SIGMOID);
    fann_set_activation_steepness_hidden(ann, 0.5);
    fann_set_activation_steepness_output(ann, 0.5);
    fann_set_train_error_function(ann, FANN_ERRORFUNC_LINEAR);
    fann_set_training_algorithm(ann, FANN_TRAIN_INCREMENTAL);
    fann_set_learning_rate(ann, 0.2f);
    fann_set_learning_momentum(ann, 0.0f);
    fann_randomize_weights(ann, -0.5, 0.5);
    for (long pass = 0; pass < passes; ++pass) {
        fann_train_epoch(ann, data);
    }
    const int failed = fann_save(ann, argv[4]);
    fann_destroy(ann);
    fann_destroy_train(data);
    return failed == 0 ? 0 : 1;
}
