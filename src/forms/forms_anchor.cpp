// Keeps vq_forms a real library before the forms have sources of their own.
